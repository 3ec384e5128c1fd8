/*
 * Turns queue changes into requests to show, refit or close the panel. Each update ends in at most
 * one of these: an empty queue resets the state, an open panel is refitted, and otherwise a
 * single-shot timer starts whose end may ask for the panel. The owner's reports set the open flag
 * these choices rest on.
 */
#include "Features/Transfers/ViewModels/TransferProgressPanelSchedule.h"

#include "Common/Utilities/TransferCenter.h"

TransferProgressPanelSchedule::TransferProgressPanelSchedule(std::chrono::milliseconds showDelay,
                                                             QObject* parent)
    : QObject(parent)
{
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(showDelay);
    connect(&m_showTimer, &QTimer::timeout, this, &TransferProgressPanelSchedule::showDelayElapsed);
}

void TransferProgressPanelSchedule::update(TransferCenter* center)
{
    if (!center || center->jobs().isEmpty()) {
        m_showTimer.stop();
        m_pendingCenter = nullptr;
        m_userDismissed = false;
        if (!m_panelOpen)
            return;
        // The flag is up only during the emit, so panelClosed can tell this close from the user's.
        m_closingProgrammatically = true;
        emit closeRequested();
        m_closingProgrammatically = false;
        return;
    }
    if (m_panelOpen) {
        emit refitRequested();
        return;
    }
    // A busy period that already has a pending opening keeps its original deadline.
    if (m_userDismissed || m_showTimer.isActive())
        return;
    m_pendingCenter = center;
    m_showTimer.start();
}

void TransferProgressPanelSchedule::panelOpened()
{
    m_panelOpen = true;
}

void TransferProgressPanelSchedule::panelClosed()
{
    if (!m_closingProgrammatically)
        m_userDismissed = true;
    m_panelOpen = false;
}

void TransferProgressPanelSchedule::showDelayElapsed()
{
    // The queue may have emptied or its center been destroyed during the delay, so everything is
    // checked again.
    TransferCenter* center = std::exchange(m_pendingCenter, nullptr);
    if (!center || center->jobs().isEmpty() || m_userDismissed || m_panelOpen)
        return;
    emit showRequested(center);
}
