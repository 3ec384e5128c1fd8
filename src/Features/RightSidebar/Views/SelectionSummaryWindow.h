#pragma once

#include "Domain/Models/FileItem.h"

#include <QList>
#include <QWidget>

class MultiSelectionStatsView;
class SelectionStatsLoader;
class UserDefaults;

// One window that sums up many items at once (counts, total size, folder sizes as they are
// measured), offered by Get Info instead of a properties window per item. Main thread; the
// window deletes itself once closed.
class SelectionSummaryWindow : public QWidget {
    Q_OBJECT
public:
    SelectionSummaryWindow(const QList<FileItem>& items, UserDefaults& defaults);

    // Opens a window for `items` with the app's settings.
    static SelectionSummaryWindow* open(const QList<FileItem>& items);

    const MultiSelectionStatsView& statsView() const { return *m_view; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MultiSelectionStatsView* m_view;
    SelectionStatsLoader* m_loader;
};
