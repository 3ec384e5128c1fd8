#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

#include "Common/Utilities/TransferCenter.h"

// When the floating progress panel opens and closes. It opens a short delay after the queue
// becomes busy, closes when the queue empties, and once the user has closed it stays closed
// until the queue has been empty again. Jobs that all end within the delay never open it.
//
// The schedule only decides; its owner makes and closes the panel when asked and reports back
// with `panelOpened()` and `panelClosed()`. Main thread only.
class TransferProgressPanelSchedule : public QObject {
    Q_OBJECT
public:
    explicit TransferProgressPanelSchedule(
        std::chrono::milliseconds showDelay = std::chrono::milliseconds(500),
        QObject* parent = nullptr);

    // The queue changed (a job added or removed, or the first job's total set). Empty queue:
    // drops a pending opening, forgets the user's close and asks to close. Panel open: asks for
    // a refit. Otherwise starts the delay unless one is pending or the user closed the panel.
    void update(TransferCenter* center);

    // The owner opened the panel.
    void panelOpened();
    // The panel is closing, by the user or because `closeRequested` asked for it.
    void panelClosed();

    bool isShowPending() const { return m_showTimer.isActive(); }
    bool userDismissed() const { return m_userDismissed; }

signals:
    // Open the panel now (synchronously reports `panelOpened()`).
    void showRequested(TransferCenter* center);
    // Close the panel now; the resulting `panelClosed()` must arrive before the slot returns.
    void closeRequested();
    // Fit the open panel's height to its content.
    void refitRequested();

private:
    void showDelayElapsed();

    QTimer m_showTimer;
    QPointer<TransferCenter> m_pendingCenter;
    bool m_panelOpen = false;
    bool m_userDismissed = false;
    bool m_closingProgrammatically = false;
};
