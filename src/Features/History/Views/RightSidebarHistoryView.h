#pragma once

#include "Features/History/ViewModels/OperationHistoryPage.h"

#include <QPointer>
#include <QWidget>

class FootprintsStore;
class OperationHistoryRow;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The right sidebar's history tab: the window's operation journal newest first, a page at a time
// (as many rows as the height holds, 20 more per press of the more button), each entry with its
// state and the one entry the next undo would reverse carrying the undo button, under the
// journal's last undo error. It changes the journal only by starting an undo. Made afresh each
// time the tab is shown. Main thread.
class RightSidebarHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit RightSidebarHistoryView(FootprintsStore* footprints, QWidget* parent = nullptr);

    const OperationHistoryPage& page() const { return m_page; }
    int extraPages() const { return m_extraPages; }
    QList<OperationHistoryRow*> rows() const { return m_rows; }
    // Null while every entry is shown.
    QPushButton* moreButton() const { return m_more; }
    bool isShowingEmptyState() const;
    // The banner text, "" while hidden.
    QString errorBannerText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void showMore();

    QPointer<FootprintsStore> m_footprints;
    int m_extraPages = 0;
    OperationHistoryPage m_page;
    QWidget* m_errorBanner = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_emptyState = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<OperationHistoryRow*> m_rows;
    QPushButton* m_more = nullptr;
};
