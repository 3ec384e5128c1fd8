/*
 * Supplies the out-of-line constructor and destructor; the constructor hands the parent to
 * QObject.
 */
#include "Domain/Models/PersistentModel.h"

PersistentModel::PersistentModel(QObject* parent)
    : QObject(parent)
{
}

PersistentModel::~PersistentModel() = default;
