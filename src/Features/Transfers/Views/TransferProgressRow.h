#pragma once

#include "Features/Transfers/ViewModels/TransferRowState.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ElidedLabel;
class QLabel;
class QProgressBar;
class QPushButton;
class TransferJob;

// One job of the transfer queue: kind, waiting note and cancel button, the title, then a bar with
// the current file, counts and percentage, and under them the bytes written, the pace and the
// time left when the job knows its bytes. Follows its job and the job's progress by itself; a
// burst of progress signals redraws once. The progress window and the queue list differ only in
// `spacing` between the three parts. Main thread.
class TransferProgressRow : public QWidget {
    Q_OBJECT
public:
    TransferProgressRow(TransferJob* job, int spacing, std::function<void()> onCancel,
                        QWidget* parent = nullptr);

    // What the row shows now.
    const TransferRowState& state() const { return m_state; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void scheduleRefresh();
    void refresh();

    QPointer<TransferJob> m_job;
    TransferRowState m_state;
    bool m_refreshPending = false;
    QLabel* m_kind = nullptr;
    QLabel* m_waiting = nullptr;
    QPushButton* m_cancel = nullptr;
    ElidedLabel* m_title = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_preparing = nullptr;
    QWidget* m_fileLine = nullptr;
    ElidedLabel* m_fileName = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_bytesLine = nullptr;
};
