#pragma once

#include "Features/Transfers/ViewModels/TransferSummaryContent.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QScrollArea;
struct TransferSummary;

// How a copy or move ended when the run was not clean: counts, the cancellation note, every
// failed item with its reason, a close button (Escape) and, when something failed or was left,
// a retry button (Return). It never closes itself; each button only runs its action. 440 points
// wide; the failure list scrolls beyond 220 points.
class TransferSummaryView : public QWidget {
    Q_OBJECT
public:
    TransferSummaryView(const TransferSummary& summary, std::function<void()> onRetry,
                        std::function<void()> onClose, QWidget* parent = nullptr);

    const TransferSummaryContent& content() const { return m_content; }
    QPushButton* closeButton() const { return m_close; }
    // Null when no retry is offered.
    QPushButton* retryButton() const { return m_retry; }
    // Null without failures.
    QScrollArea* failureList() const { return m_failures; }

private:
    TransferSummaryContent m_content;
    QPushButton* m_close = nullptr;
    QPushButton* m_retry = nullptr;
    QScrollArea* m_failures = nullptr;
};
