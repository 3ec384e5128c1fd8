/*
 * Filters the centre's changes down to those that alter a key string, and passes only these to the
 * window controller. It also follows the total of whichever job is first, and moves that
 * connection when the list changes.
 */
#include "Features/Transfers/Views/TransferProgressWindowPresenter.h"

#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"
#include "Features/Transfers/ViewModels/TransferProgressWindowKey.h"
#include "Features/Transfers/Views/TransferProgressWindowController.h"

// The centre must not be null, and a controller passed in must outlive this object, since it is
// held as a plain pointer.
TransferProgressWindowPresenter::TransferProgressWindowPresenter(
    TransferCenter* center, QObject* parent, TransferProgressWindowController* controller)
    : QObject(parent)
    , m_center(center)
    , m_controller(controller ? controller : &TransferProgressWindowController::shared())
{
    connect(center, &TransferCenter::jobsChanged, this,
            &TransferProgressWindowPresenter::jobsChanged);
    jobsChanged();
    m_lastKey = transferProgressWindowKey(*center);
    m_controller->update(center);
}

void TransferProgressWindowPresenter::jobsChanged()
{
    // When job A leaves and B becomes first, A's total must stop counting. Without this,
    // connections would also pile up with every change.
    disconnect(m_firstTotal);
    if (m_center && !m_center->jobs().isEmpty())
        m_firstTotal =
            connect(m_center->jobs().first()->progress(), &FileTransferProgress::totalChanged, this,
                    &TransferProgressWindowPresenter::reportIfChanged);
    reportIfChanged();
}

void TransferProgressWindowPresenter::reportIfChanged()
{
    if (!m_center)
        return;
    const QString key = transferProgressWindowKey(*m_center);
    if (key == m_lastKey)
        return;
    m_lastKey = key;
    m_controller->update(m_center);
}
