#include "FinderSyncController.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return FinderSyncController::run(app.arguments().mid(1), QDir::currentPath());
}
