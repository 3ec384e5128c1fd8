#pragma once

#include "Features/Transfers/Views/ConflictResolutionView.h"

#include <QDialog>

// The window-modal sheet around a ConflictResolutionView that only one of its three buttons ends:
// Escape and the window's close button do nothing, so the waiting job keeps waiting. Only the
// application's quit closes it unanswered. Main thread.
class ConflictResolutionSheet : public QDialog {
    Q_OBJECT
public:
    ConflictResolutionSheet(const QUrl& conflictingURL, bool showApplyToAll,
                            ConflictResolutionView::ResolveHandler onResolve,
                            QWidget* parent = nullptr);

    ConflictResolutionView* view() const { return m_view; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ConflictResolutionView* m_view = nullptr;
    bool m_quitting = false;
};
