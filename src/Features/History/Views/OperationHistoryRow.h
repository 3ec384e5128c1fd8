#pragma once

#include "Domain/Models/Footprint.h"
#include "Features/History/ViewModels/OperationHistoryPage.h"

#include <QWidget>

#include <functional>

class QToolButton;

// One journal entry in the history list: the kind's symbol, the title (two lines at most) over
// the time of day, and its marker (undone or irreversible badge, or the undo button). An undone
// entry is drawn faded. Main thread.
class OperationHistoryRow : public QWidget {
    Q_OBJECT
public:
    OperationHistoryRow(const Footprint& footprint, OperationHistoryPage::Marker marker,
                        std::function<void()> onUndo, QWidget* parent = nullptr);

    OperationHistoryPage::Marker marker() const { return m_marker; }
    // Null unless the row carries the undo button.
    QToolButton* undoButton() const { return m_undo; }

private:
    OperationHistoryPage::Marker m_marker;
    QToolButton* m_undo = nullptr;
};
