#pragma once

#include "Features/Transfers/ViewModels/TransferProgressPanelSchedule.h"

#include <QObject>
#include <QPointer>

#include <chrono>

class TransferCenter;
#include "Features/Transfers/Views/TransferProgressPanel.h"

// Owns the floating progress panel of the process: opens it half a second after the queue
// becomes busy, closes it when the queue empties, refits its height when jobs come and go, and
// keeps it closed after the user closed it until the queue has been empty again. Main thread.
class TransferProgressWindowController : public QObject {
    Q_OBJECT
public:
    // The process's controller, made on first use and kept until the application ends.
    static TransferProgressWindowController& shared();

    explicit TransferProgressWindowController(
        std::chrono::milliseconds showDelay = std::chrono::milliseconds(500),
        QObject* parent = nullptr);
    ~TransferProgressWindowController() override;

    // The queue changed: a job came or went, or the first job's total was set. The controller's
    // only entry point.
    void update(TransferCenter* center);

    // The open panel, or null.
    TransferProgressPanel* panel() const { return m_panel; }
    const TransferProgressPanelSchedule& schedule() const { return m_schedule; }

private:
    void showWindow(TransferCenter* center);
    void closeWindow();
    void scheduleRefit();
    void resizeToContent();

    TransferProgressPanelSchedule m_schedule;
    QPointer<TransferProgressPanel> m_panel;
};
