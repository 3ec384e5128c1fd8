#pragma once

#include "Features/DragAndDrop/ViewModels/DropController.h"

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileListColumn.h"
#include "Domain/Models/FileListSortDescriptor.h"
#include "Features/FileList/ViewModels/FileTableColumnContent.h"
#include "Features/FileList/ViewModels/IndexRanges.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class FileTableDelegate;
class FileTableHeaderView;
class FileTableModel;
class QMenu;

// The list presentation's table of a local folder: one row per item, the eight columns in the
// panel's order, widths and visibility, the panel's colours and font. The owner calls apply()
// with the current state whenever it changes; the table changes only what differs, so applying
// never reports the user's actions back (selection, sort, column moves and widths flow both
// ways without loops).
//
// Mouse and keys: a press on the free part of a row starts a marquee (Ctrl adds to the
// selection); the trailing 30 points of a name cell are a cloud item's download badge; Space asks
// for Quick Look and Return for a rename; a right click selects the row under it unless it is
// already selected, and one below the rows or right of the last column clears the selection. Dragging rows carries their file URLs; drops go into the folder row under the
// name or into the current folder.
class FileTableView : public QTableView {
    Q_OBJECT
public:
    struct RevealRequest {
        QUrl url;
        int token = 0;
    };

    struct Inputs {
        QList<FileItem> items;
        // Empty when `selectsWholeListing`.
        QSet<QUrl> selection;
        // Every one of `items` is selected (a select-all): no URL or lookup per item.
        bool selectsWholeListing = false;
        FileListSortDescriptor sortDescriptor;
        FileListColumnSet visibleColumns = FileListColumns::defaultVisible();
        QList<FileListColumn> columnOrder;
        QHash<FileListColumn, double> columnWidths;
        int rowHeight = 27;
        QUrl currentFolder = QUrl::fromLocalFile(QStringLiteral("/"));
        std::optional<QUrl> renamingItemID;
        QString renameDraft;
        std::optional<RevealRequest> revealRequest;
        std::optional<QColor> background;
        std::optional<QColor> zebra;
        std::optional<QColor> foreground;
        bool autoSizeNameColumn = true;
        double nameColumnFontSize = 13;
        QString fontFamily;
        // Search results come from many folders: each name is followed by its folder.
        bool showsItemFolders = false;
    };

    struct Callbacks {
        std::function<void(const FileItem&)> onActivate;
        std::function<void(const QSet<QUrl>&)> onSelectionChange;
        // Every row selected: the owner selects its listing whole instead of taking a set.
        std::function<void()> onSelectAll;
        std::function<void(const FileListSortDescriptor&)> onSortChange;
        std::function<void(const QList<FileListColumn>&)> onColumnOrderChange;
        std::function<void(const QHash<FileListColumn, double>&)> onColumnWidthChange;
        std::function<void(FileListColumn)> onHideColumn;
        std::function<void()> onReturnKey;
        std::function<void()> onQuickLook;
        // A click on a cloud-only item's badge; true when it was handled.
        std::function<bool(const FileItem&)> onCloudBadgeClick;
        std::function<QMenu*()> contextMenuProvider;
        // Dropped local files for a folder; the model decides between move and copy.
        DropController::AcceptFiles onDrop;
        std::function<void(const std::optional<QUrl>&)> onSpringHover;
        std::function<void()> onSpringEnd;
        std::function<void(const QString&)> onDropError;
        std::function<void(const QString&)> onRenameDraftChange;
        std::function<void()> onRenameCommit;
        std::function<void()> onRenameCancel;
    };

    FileTableView(const Inputs& inputs, Callbacks callbacks, QWidget* parent = nullptr);
    ~FileTableView() override;

    void apply(const Inputs& inputs);

    FileTableModel& tableModel() const { return *m_model; }
    // The selected items in display order, from the selection's row ranges: O(selected rows),
    // whatever the folder's size. They live until the next `apply`.
    std::vector<const FileItem*> selectedItems() const;
    FileTableHeaderView& headerView() const { return *m_header; }
    QFont cellFont() const;

    // Whether `point` (viewport coordinates) lies over the name text of `row`'s name cell.
    bool isOverNameText(QPoint point, int row) const;
    // Whether a press at `point` on `row` lies on the free part of the row: after the name text
    // in the name cell, or right of the last column.
    bool isEmptyRowArea(QPoint point, int row) const;
    // The right edge of the last shown column, in viewport coordinates.
    int columnsRight() const;
    // The visible column order, hidden columns included.
    QList<FileListColumn> columnOrder() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The row at the top of the view, kept there when a new listing resets the rows.
    struct ScrollAnchor {
        QUrl topItem;
        int topOffset = 0;
        int scrollValue = 0;
    };

    void createColumns(const Inputs& inputs);
    void applySelection(const QSet<QUrl>& selection, bool wholeListing);
    // The selected rows, from the selection model's ranges: O(ranges).
    IndexRanges selectedRows() const;
    // Whole rows in runs: a select-all is one range, not one per row, which the selection model
    // would otherwise carry through every later query.
    QItemSelection rowSelection(const IndexRanges& rows) const;
    void applySort(const FileListSortDescriptor& sort);
    void applyVisibility(const FileListColumnSet& visible);
    void applyColumnOrder(const QList<FileListColumn>& desired);
    // Gathers what the columns are fitted from after the rows changed: at once for a short
    // listing, on the pool for a long one, whose columns are fitted when it is done.
    void gatherContent();
    // Stored widths, else widths fitted to the listing when `itemsChanged`.
    void applyColumnWidths(bool itemsChanged);
    // Fits the columns without a width of the user's, once a changed listing's content is there.
    void fitColumns();
    // Nothing until the listing's content is there.
    void fitNameColumn();
    void autoFitColumn(FileListColumn column);
    void applyColors(const Inputs& inputs);
    void applyRename(const Inputs& inputs);
    void applyReveal(const Inputs& inputs);
    std::optional<ScrollAnchor> scrollAnchor() const;
    void restoreScroll(const ScrollAnchor& anchor);
    // After an inline rename: the renamed item in view and current for the keys.
    void showRenamedItem();
    void reportSelection();
    // The folder row under `point` (over its name), or -1 for the shown folder.
    int dropRowAt(QPoint point) const;
    QUrl dropFolder(int row) const;
    // Decides the drop under the pointer, marks it and reports the folder hovered.
    DropDecision trackDrag(QDragMoveEvent& event);
    int nameSection() const;
    QRect nameCellRect(int row) const;

    FileTableModel* m_model = nullptr;
    FileTableDelegate* m_delegate = nullptr;
    FileTableHeaderView* m_header = nullptr;
    Callbacks m_callbacks;
    Inputs m_inputs;
    // The user's widths; fitted widths are the table's own and are not reported.
    QHash<FileListColumn, double> m_savedWidths;
    // The folder whose listing the unsized columns were last fitted to.
    QUrl m_fittedFolder;
    // The shown listing's content, once gathered; the number of the latest gathering.
    std::optional<FileTableColumnContent> m_content;
    int m_contentGeneration = 0;
    // The listing changed and its columns are not fitted yet.
    bool m_fitWaits = false;
    bool m_applyingSelection = false;
    // The URLs the selection model shows, as last reported or applied; none once the rows were
    // replaced. The owner's echo of a report (the same set) then costs nothing.
    std::optional<QSet<QUrl>> m_shownSelection;
    bool m_applyingOrder = false;
    bool m_applyingWidth = false;
    bool m_applyingSort = false;
    std::optional<QUrl> m_lastRenamingItemID;
    int m_lastRevealToken = 0;
    bool m_lastAutoSizeNameColumn = true;
    // The marquee: start point and the selection it adds to.
    std::optional<QPoint> m_marqueeStart;
    QRect m_marqueeRect;
    IndexRanges m_marqueeBase;
    bool m_marqueeMoved = false;
    bool m_marqueeToggles = false;
    int m_dropRow = -2; // -2: no drop highlight
};
