#include "Features/FileList/Views/FileTableView.h"

#include "Features/FileList/ViewModels/FileTableColumnContent.h"
#include "Features/FileList/ViewModels/FileTableColumns.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/ViewModels/FolderDropTarget.h"
#include "Features/FileList/Views/FileTableDelegate.h"
#include "Features/FileList/Views/FileTableHeaderView.h"
#include "Features/FileList/Views/ItemDrag.h"
#include "Features/FileList/Views/ItemViewKeys.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

FileTableView::FileTableView(const Inputs& inputs, Callbacks callbacks, QWidget* parent)
    : QTableView(parent)
    , m_callbacks(std::move(callbacks))
{
    m_model = new FileTableModel(this);
    m_delegate = new FileTableDelegate(*m_model, this);
    m_header = new FileTableHeaderView([](int logical) -> std::optional<FileListColumn> {
        if (logical < 0 || logical >= FileListColumns::tableColumns().size())
            return std::nullopt;
        return FileTableModel::columnAt(logical);
    });
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    m_header->setSortIndicatorShown(true);
    m_header->setStretchLastSection(false);
    m_header->setMinimumSectionSize(40);
    m_header->setSectionResizeMode(QHeaderView::Interactive);

    m_header->onAutoFitColumn = [this](FileListColumn column) { autoFitColumn(column); };
    m_header->onHideColumn = [this](FileListColumn column) {
        if (m_callbacks.onHideColumn)
            m_callbacks.onHideColumn(column);
    };
    connect(m_header, &QHeaderView::sortIndicatorChanged, this, [this](int logical, Qt::SortOrder) {
        if (m_applyingSort)
            return;
        const FileListColumn column = FileTableModel::columnAt(logical);
        const FileListSortDescriptor current = m_inputs.sortDescriptor;
        const FileListSortDescriptor chosen{column,
                                            column == current.column ? !current.ascending : true};
        m_inputs.sortDescriptor = chosen;
        applySort(chosen);
        if (m_callbacks.onSortChange)
            m_callbacks.onSortChange(chosen);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (m_applyingOrder)
            return;
        const QList<FileListColumn> order = columnOrder();
        QTimer::singleShot(0, this, [this, order] {
            if (m_callbacks.onColumnOrderChange)
                m_callbacks.onColumnOrderChange(order);
        });
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hiding a section resizes it to 0 before it counts as hidden; widening it back to the
        // minimum there would leave that width as a gap among the shown columns.
        if (size == 0)
            return;
        const FileListColumn column = FileTableModel::columnAt(logical);
        const double minimum = FileTableColumns::spec(column).minimumWidth;
        if (size < minimum) {
            m_header->resizeSection(logical, int(minimum));
            return;
        }
        if (m_applyingWidth || column == FileListColumn::name)
            return;
        if (m_savedWidths.value(column, -1) == size)
            return;
        m_savedWidths.insert(column, size);
        const QHash<FileListColumn, double> widths = m_savedWidths;
        QTimer::singleShot(0, this, [this, widths] {
            if (m_callbacks.onColumnWidthChange)
                m_callbacks.onColumnWidthChange(widths);
        });
    });

    m_inputs = inputs;
    m_model->setItems(inputs.items);
    gatherContent();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_applyingSelection)
            reportSelection();
    });
    createColumns(inputs);
    m_savedWidths = inputs.columnWidths;
    m_lastRenamingItemID = inputs.renamingItemID;
    m_lastRevealToken = inputs.revealRequest ? inputs.revealRequest->token : 0;
    m_lastAutoSizeNameColumn = inputs.autoSizeNameColumn;
    m_delegate->setCellFont(cellFont());
    m_delegate->setForeground(inputs.foreground);
    m_delegate->setShowsItemFolders(inputs.showsItemFolders);
    verticalHeader()->setDefaultSectionSize(inputs.rowHeight);
    applySort(inputs.sortDescriptor);
    applyColors(inputs);
    applySelection(inputs.selection, inputs.selectsWholeListing);
    QTimer::singleShot(0, this, [this] {
        applyColumnWidths(true);
        if (m_inputs.autoSizeNameColumn)
            fitNameColumn();
    });
}

FileTableView::~FileTableView() = default;

QFont FileTableView::cellFont() const
{
    return FileTableColumns::cellFont(m_inputs.fontFamily, m_inputs.nameColumnFontSize);
}

void FileTableView::createColumns(const Inputs& inputs)
{
    QList<FileListColumn> order = inputs.columnOrder;
    for (FileListColumn column : FileListColumns::tableColumns()) {
        if (!order.contains(column))
            order.append(column);
    }
    applyColumnOrder(order);
    m_applyingWidth = true;
    for (FileListColumn column : FileListColumns::tableColumns()) {
        double width = FileTableColumns::spec(column).initialWidth;
        if (column != FileListColumn::name && inputs.columnWidths.contains(column))
            width = inputs.columnWidths.value(column);
        m_header->resizeSection(FileTableModel::sectionOf(column), int(std::lround(width)));
    }
    m_applyingWidth = false;
    applyVisibility(inputs.visibleColumns);
}

void FileTableView::apply(const Inputs& inputs)
{
    const bool itemsSame = inputs.items == m_inputs.items;
    const bool foldersChanged = inputs.showsItemFolders != m_inputs.showsItemFolders;
    const bool foregroundSame = inputs.foreground == m_inputs.foreground;
    const bool renameEnded = m_lastRenamingItemID && !inputs.renamingItemID;
    m_inputs = inputs;

    const std::optional<ScrollAnchor> anchor = itemsSame ? std::nullopt : scrollAnchor();
    if (!itemsSame)
        m_shownSelection.reset();
    m_applyingSelection = true;
    m_model->setItems(inputs.items);
    m_applyingSelection = false;
    if (!itemsSame || foldersChanged)
        gatherContent();
    if (anchor)
        restoreScroll(*anchor);
    m_delegate->setForeground(inputs.foreground);
    m_delegate->setShowsItemFolders(inputs.showsItemFolders);
    m_delegate->setCellFont(cellFont());
    applyRename(inputs);
    applyVisibility(inputs.visibleColumns);
    applyColumnOrder(inputs.columnOrder);
    if (verticalHeader()->defaultSectionSize() != inputs.rowHeight)
        verticalHeader()->setDefaultSectionSize(inputs.rowHeight);
    applySort(inputs.sortDescriptor);
    if (!foregroundSame)
        viewport()->update();
    if (inputs.autoSizeNameColumn && !(itemsSame && !foldersChanged && m_lastAutoSizeNameColumn))
        fitNameColumn();
    m_lastAutoSizeNameColumn = inputs.autoSizeNameColumn;
    m_savedWidths = inputs.columnWidths;
    applyColumnWidths(!itemsSame);
    applySelection(inputs.selection, inputs.selectsWholeListing);
    applyColors(inputs);
    applyReveal(inputs);
    if (renameEnded)
        showRenamedItem();
}

std::optional<FileTableView::ScrollAnchor> FileTableView::scrollAnchor() const
{
    const int row = rowAt(0);
    if (row < 0 || row >= m_model->items().size())
        return std::nullopt;
    return ScrollAnchor{m_model->items().at(row).url(), rowViewportPosition(row),
                        verticalScrollBar()->value()};
}

void FileTableView::restoreScroll(const ScrollAnchor& anchor)
{
    // The reset left the scroll range empty until the next layout; measure it now.
    updateGeometries();
    const int row = m_model->rowOf(anchor.topItem);
    verticalScrollBar()->setValue(row >= 0 ? rowViewportPosition(row) - anchor.topOffset
                                                 + verticalScrollBar()->value()
                                           : anchor.scrollValue);
}

void FileTableView::showRenamedItem()
{
    // The model selects the item under its new name; it may have moved with the sort order.
    if (m_inputs.selection.size() != 1)
        return;
    const int row = m_model->rowOf(*m_inputs.selection.begin());
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row, nameSection());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void FileTableView::applySelection(const QSet<QUrl>& selection, bool wholeListing)
{
    // O(1) for the set the table reported itself (shared), O(n) for another.
    if (!wholeListing && m_shownSelection == selection)
        return;
    if (wholeListing)
        m_shownSelection.reset();
    else
        m_shownSelection = selection;
    const IndexRanges wanted = wholeListing ? IndexRanges::all(m_model->rowCount())
                                            : m_model->positions().positionsOf(selection);
    if (selectedRows() == wanted)
        return;
    m_applyingSelection = true;
    selectionModel()->select(rowSelection(wanted), QItemSelectionModel::ClearAndSelect);
    m_applyingSelection = false;
}

QItemSelection FileTableView::rowSelection(const IndexRanges& rows) const
{
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    for (const IndexRanges::Run& run : rows.runs()) {
        if (run.first >= m_model->rowCount())
            break;
        selection.append(QItemSelectionRange(
            m_model->index(run.first, 0),
            m_model->index(std::min(run.last, m_model->rowCount() - 1), lastColumn)));
    }
    return selection;
}

IndexRanges FileTableView::selectedRows() const
{
    std::vector<IndexRanges::Run> runs;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        runs.push_back({range.top(), range.bottom()});
    return IndexRanges::ofRuns(std::move(runs));
}

std::vector<const FileItem*> FileTableView::selectedItems() const
{
    const IndexRanges rows = selectedRows();
    std::vector<const FileItem*> items;
    items.reserve(rows.count());
    const QList<FileItem>& listed = m_model->items();
    rows.forEach([&](int row) {
        if (row < listed.size())
            items.push_back(&listed.at(row));
    });
    return items;
}

void FileTableView::reportSelection()
{
    const IndexRanges rows = selectedRows();
    if (m_callbacks.onSelectAll && m_model->rowCount() > 0
        && rows == IndexRanges::all(m_model->rowCount())) {
        // The set comes back with the owner's next inputs.
        m_shownSelection.reset();
        m_callbacks.onSelectAll();
        return;
    }
    m_shownSelection = m_model->positions().urlsAt(rows);
    if (m_callbacks.onSelectionChange)
        m_callbacks.onSelectionChange(*m_shownSelection);
}

void FileTableView::applySort(const FileListSortDescriptor& sort)
{
    const int section = FileTableModel::sectionOf(sort.column);
    const Qt::SortOrder order = sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (m_header->sortIndicatorSection() == section && m_header->sortIndicatorOrder() == order)
        return;
    m_applyingSort = true;
    m_header->setSortIndicator(section, order);
    m_applyingSort = false;
}

void FileTableView::applyVisibility(const FileListColumnSet& visible)
{
    // A column shown again gets its old width back from the header: no width the user gave.
    m_applyingWidth = true;
    for (FileListColumn column : FileListColumns::tableColumns()) {
        const int section = FileTableModel::sectionOf(column);
        const bool shown = visible.contains(column) || column == FileListColumn::name;
        if (isColumnHidden(section) == shown)
            setColumnHidden(section, !shown);
    }
    m_applyingWidth = false;
}

QList<FileListColumn> FileTableView::columnOrder() const
{
    QList<FileListColumn> order;
    for (int visual = 0; visual < m_header->count(); ++visual)
        order.append(FileTableModel::columnAt(m_header->logicalIndex(visual)));
    return order;
}

void FileTableView::applyColumnOrder(const QList<FileListColumn>& desired)
{
    if (desired.isEmpty() || columnOrder().mid(0, desired.size()) == desired)
        return;
    m_applyingOrder = true;
    for (qsizetype i = 0; i < desired.size(); ++i) {
        const int visual = m_header->visualIndex(FileTableModel::sectionOf(desired.at(i)));
        if (visual >= 0 && visual != i)
            m_header->moveSection(visual, int(i));
    }
    m_applyingOrder = false;
}

void FileTableView::gatherContent()
{
    const int generation = ++m_contentGeneration;
    const QList<FileItem>& items = m_model->items();
    const bool withFolders = m_inputs.showsItemFolders;
    if (items.size() <= FileTableColumnContent::exactlyFittedItems) {
        m_content = FileTableColumnContent::of(items, withFolders);
        return;
    }
    // The rows show at once; the widths follow when the pool has read every item.
    m_content.reset();
    MainThread::relay(QtConcurrent::run(ComputePool::instance(),
                                        [items, withFolders] {
                                            return FileTableColumnContent::of(items, withFolders);
                                        }))
        .then(MainThread::continuationContext(),
              [table = QPointer(this), generation](const FileTableColumnContent& content) {
                  if (!table || generation != table->m_contentGeneration)
                      return;
                  table->m_content = content;
                  table->fitColumns();
                  if (table->m_inputs.autoSizeNameColumn)
                      table->fitNameColumn();
              });
}

void FileTableView::applyColumnWidths(bool itemsChanged)
{
    // A width the user gave a column stays. The other columns fit what is listed: each folder
    // anew when it is first shown, then only wider as its listing changes, so that a first
    // folder of short texts ("--", "folder") does not leave the next one's sizes and kinds cut.
    m_applyingWidth = true;
    for (FileListColumn column : columnOrder()) {
        const int section = FileTableModel::sectionOf(column);
        if (column != FileListColumn::name && m_savedWidths.contains(column)) {
            const double width = m_savedWidths.value(column);
            if (std::abs(m_header->sectionSize(section) - width) > 0.5)
                m_header->resizeSection(section, int(std::lround(width)));
        }
    }
    m_applyingWidth = false;
    if (itemsChanged) {
        m_fitWaits = !m_model->items().isEmpty();
        fitColumns();
    }
}

void FileTableView::fitColumns()
{
    if (!m_fitWaits || !m_content)
        return;
    m_fitWaits = false;
    const bool newFolder = m_fittedFolder != m_inputs.currentFolder;
    m_applyingWidth = true;
    for (FileListColumn column : columnOrder()) {
        if (column == FileListColumn::name || m_savedWidths.contains(column))
            continue;
        const int section = FileTableModel::sectionOf(column);
        const int fitted =
            int(std::lround(m_content->fittedWidth(column, cellFont(), m_header->font())));
        const int width = newFolder ? fitted : std::max(fitted, m_header->sectionSize(section));
        if (m_header->sectionSize(section) != width)
            m_header->resizeSection(section, width);
    }
    m_applyingWidth = false;
    m_fittedFolder = m_inputs.currentFolder;
}

void FileTableView::fitNameColumn()
{
    if (!m_content)
        return;
    const int section = FileTableModel::sectionOf(FileListColumn::name);
    const double width = m_content->nameColumnWidth(cellFont(), viewport()->width());
    if (std::abs(m_header->sectionSize(section) - width) <= 0.5)
        return;
    m_applyingWidth = true;
    m_header->resizeSection(section, int(std::lround(width)));
    m_applyingWidth = false;
}

void FileTableView::autoFitColumn(FileListColumn column)
{
    if (column == FileListColumn::name) {
        fitNameColumn();
        return;
    }
    // Asked for before a long listing's content is gathered: read now, as the user waits.
    const double fitted = (m_content ? *m_content : FileTableColumnContent::of(m_model->items()))
                              .fittedWidth(column, cellFont(), m_header->font());
    m_applyingWidth = true;
    m_header->resizeSection(FileTableModel::sectionOf(column), int(std::lround(fitted)));
    m_applyingWidth = false;
    m_savedWidths.insert(column, fitted);
    if (m_callbacks.onColumnWidthChange)
        m_callbacks.onColumnWidthChange(m_savedWidths);
}

void FileTableView::applyColors(const Inputs& inputs)
{
    QPalette colors = QApplication::palette(this);
    std::optional<QColor> headerBackground;
    if (inputs.background || inputs.zebra) {
        const QColor background = inputs.background.value_or(colors.color(QPalette::Base));
        colors.setColor(QPalette::Base, background);
        colors.setColor(QPalette::AlternateBase,
                        inputs.zebra.value_or(colors.color(QPalette::AlternateBase)));
        headerBackground = background;
    }
    setAlternatingRowColors(true);
    if (palette() != colors)
        setPalette(colors);
    m_header->setColors(headerBackground, inputs.foreground);
}

void FileTableView::applyRename(const Inputs& inputs)
{
    m_delegate->setRename({inputs.renamingItemID, inputs.renameDraft,
                           m_callbacks.onRenameDraftChange, m_callbacks.onRenameCommit,
                           m_callbacks.onRenameCancel});
    if (inputs.renamingItemID == m_lastRenamingItemID)
        return;
    const int name = FileTableModel::sectionOf(FileListColumn::name);
    if (m_lastRenamingItemID) {
        const int row = m_model->rowOf(*m_lastRenamingItemID);
        if (row >= 0)
            closePersistentEditor(m_model->index(row, name));
    }
    if (inputs.renamingItemID) {
        const int row = m_model->rowOf(*inputs.renamingItemID);
        if (row >= 0)
            openPersistentEditor(m_model->index(row, name));
    }
    m_lastRenamingItemID = inputs.renamingItemID;
}

void FileTableView::applyReveal(const Inputs& inputs)
{
    if (!inputs.revealRequest || inputs.revealRequest->token == m_lastRevealToken)
        return;
    m_lastRevealToken = inputs.revealRequest->token;
    const int row = m_model->rowOf(inputs.revealRequest->url);
    if (row < 0)
        return;
    QTimer::singleShot(0, this, [this, row] {
        if (row >= m_model->rowCount())
            return;
        // The end first, so the requested row lands at the top of a long list.
        scrollTo(m_model->index(m_model->rowCount() - 1, 0));
        scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
    });
}

int FileTableView::nameSection() const
{
    return FileTableModel::sectionOf(FileListColumn::name);
}

QRect FileTableView::nameCellRect(int row) const
{
    return visualRect(m_model->index(row, nameSection()));
}

bool FileTableView::isOverNameText(QPoint point, int row) const
{
    if (row < 0 || row >= m_model->items().size() || isColumnHidden(nameSection()))
        return false;
    const QRect cell = nameCellRect(row);
    const double start = cell.left() + 24;
    if (point.x() < start)
        return false;
    const double width = std::ceil(
        QFontMetricsF(cellFont()).horizontalAdvance(m_model->items().at(row).displayName()));
    return point.x() <= std::min<double>(cell.right() + 1, start + width + 8);
}

bool FileTableView::isEmptyRowArea(QPoint point, int row) const
{
    const QRect cell = nameCellRect(row);
    const double width = std::ceil(
        QFontMetricsF(cellFont()).horizontalAdvance(m_model->items().at(row).displayName()));
    if (!(point.x() > cell.left() + 24 + width + 8))
        return false;
    return point.x() < cell.right() + 1 || point.x() >= columnsRight();
}

int FileTableView::columnsRight() const
{
    int lastRight = -1;
    for (int section = 0; section < m_model->columnCount(); ++section) {
        if (!isColumnHidden(section))
            lastRight = std::max(lastRight, columnViewportPosition(section) + columnWidth(section));
    }
    return lastRight < 0 ? viewport()->width() : lastRight;
}

void FileTableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    if (row < 0 || isColumnHidden(nameSection())) {
        QTableView::mousePressEvent(event);
        return;
    }
    const QRect cell = nameCellRect(row);
    const FileItem& item = m_model->items().at(row);
    if (QRect(cell.right() + 1 - 30, cell.top(), 30, cell.height()).contains(point)
        && item.isCloudOnly() && m_callbacks.onCloudBadgeClick
        && m_callbacks.onCloudBadgeClick(item))
        return;
    if (isEmptyRowArea(point, row)) {
        setFocus(Qt::MouseFocusReason);
        m_marqueeStart = point;
        m_marqueeMoved = false;
        m_marqueeToggles = event->modifiers() & Qt::ControlModifier;
        m_marqueeBase = {};
        if (m_marqueeToggles)
            m_marqueeBase = selectedRows();
        else
            clearSelection();
        return;
    }
    QTableView::mousePressEvent(event);
}

void FileTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_marqueeStart) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    m_marqueeMoved = true;
    m_marqueeRect = QRect(*m_marqueeStart, point).normalized();
    std::vector<int> crossed;
    const int first = std::max(0, rowAt(m_marqueeRect.top()) < 0 ? 0 : rowAt(m_marqueeRect.top()));
    for (int row = first; row < m_model->rowCount(); ++row) {
        const int top = rowViewportPosition(row);
        if (top > m_marqueeRect.bottom())
            break;
        if (top + rowHeight(row) > m_marqueeRect.top())
            crossed.push_back(row);
    }
    IndexRanges rows = m_marqueeBase;
    rows.unite(IndexRanges::of(std::move(crossed)));
    selectionModel()->select(rowSelection(rows), QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

void FileTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_marqueeStart) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    if (!m_marqueeMoved) {
        const int row = rowAt(m_marqueeStart->y());
        if (row >= 0) {
            const QItemSelection whole(m_model->index(row, 0),
                                       m_model->index(row, m_model->columnCount() - 1));
            if (m_marqueeToggles)
                selectionModel()->select(whole, QItemSelectionModel::Toggle);
            else
                selectionModel()->select(whole, QItemSelectionModel::ClearAndSelect);
        }
    }
    m_marqueeStart.reset();
    m_marqueeRect = QRect();
    viewport()->update();
}

void FileTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    // A press in the blank of a Name cell starts a marquee, but a double click there opens the
    // item as one on the row does; right of the last column lies the folder's own blank.
    if (event->button() == Qt::LeftButton && row >= 0 && row < m_model->items().size()
        && point.x() < columnsRight() && m_callbacks.onActivate)
        m_callbacks.onActivate(m_model->items().at(row));
}

void FileTableView::keyPressEvent(QKeyEvent* event)
{
    // Moves and select-all are the table's own (QTableView, see moveCursor).
    switch (ItemViewKeys::read(*event).action) {
    case ItemViewKeys::Action::quickLook:
        if (m_callbacks.onQuickLook)
            m_callbacks.onQuickLook();
        return;
    case ItemViewKeys::Action::returnKey:
        if (m_callbacks.onReturnKey)
            m_callbacks.onReturnKey();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

QModelIndex FileTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The keyboard moves between rows only: a cell cursor walking into other columns would
    // scroll the table sideways and hide the names.
    const int rows = m_model->rowCount();
    if (rows == 0)
        return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (cursorAction) {
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
    case MoveNext:
    case MovePrevious:
        row = std::max(current, 0);
        break;
    default:
        row = QTableView::moveCursor(cursorAction, modifiers).row();
        break;
    }
    return row < 0 ? QModelIndex() : m_model->index(row, nameSection());
}

void FileTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // Right of the last column is the folder's empty space, as below the rows: a full list has
    // no other, and a menu for the whole selection there would surprise.
    const bool beyondColumns =
        event->reason() == QContextMenuEvent::Mouse && event->pos().x() >= columnsRight();
    const int row = beyondColumns ? -1 : rowAt(event->pos().y());
    if (row >= 0) {
        if (!selectionModel()->isRowSelected(row, {}))
            selectRow(row);
    } else {
        clearSelection();
    }
    if (!m_callbacks.contextMenuProvider)
        return;
    if (QMenu* menu = m_callbacks.contextMenuProvider()) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}

void FileTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (m_inputs.autoSizeNameColumn)
        fitNameColumn();
}

void FileTableView::startDrag(Qt::DropActions)
{
    ItemDrag::start(this, m_model->positions().orderedURLsAt(selectedRows()));
}

int FileTableView::dropRowAt(QPoint point) const
{
    const int row = rowAt(point.y());
    if (row >= 0 && row < m_model->items().size()
        && FolderDropTarget::dropFolder(m_model->items().at(row)) && isOverNameText(point, row))
        return row;
    return -1;
}

QUrl FileTableView::dropFolder(int row) const
{
    if (row < 0)
        return m_inputs.currentFolder;
    return FolderDropTarget::dropFolder(m_model->items().at(row)).value_or(m_inputs.currentFolder);
}

DropDecision FileTableView::trackDrag(QDragMoveEvent& event)
{
    const int row = dropRowAt(event.position().toPoint());
    const DropDecision decision = DropController::decide(
        DropController::request(event, DropRequest::Target::localFolder, dropFolder(row)));
    if (m_callbacks.onSpringHover)
        m_callbacks.onSpringHover(row >= 0 && decision.accepted() ? std::optional(dropFolder(row))
                                                                  : std::nullopt);
    m_dropRow = decision.accepted() ? row : -2;
    viewport()->update();
    return decision;
}

void FileTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DropController::carriesUsable(DropController::request(
            *event, DropRequest::Target::localFolder, m_inputs.currentFolder))) {
        event->ignore();
        return;
    }
    DropController::answerEntry(*event, trackDrag(*event));
}

void FileTableView::dragMoveEvent(QDragMoveEvent* event)
{
    DropController::answerMove(*event, trackDrag(*event));
}

void FileTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropRow = -2;
    viewport()->update();
    if (m_callbacks.onSpringEnd)
        m_callbacks.onSpringEnd();
    QTableView::dragLeaveEvent(event);
}

void FileTableView::dropEvent(QDropEvent* event)
{
    if (m_callbacks.onSpringEnd)
        m_callbacks.onSpringEnd();
    const int row = dropRowAt(event->position().toPoint());
    m_dropRow = -2;
    viewport()->update();
    const DropDecision done = DropController::perform(
        DropController::request(*event, DropRequest::Target::localFolder, dropFolder(row)),
        event->mimeData(), {m_callbacks.onDrop, {}, {}, m_callbacks.onDropError});
    if (!done.accepted()) {
        event->ignore();
        return;
    }
    event->setDropAction(done.action);
    event->accept();
}

void FileTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (m_marqueeRect.isNull() && m_dropRow == -2)
        return;
    QPainter painter(viewport());
    QColor accent = palette().color(QPalette::Highlight);
    if (!m_marqueeRect.isNull()) {
        QColor fill = accent;
        fill.setAlphaF(0.18);
        QColor stroke = accent;
        stroke.setAlphaF(0.6);
        painter.fillRect(m_marqueeRect, fill);
        painter.setPen(QPen(stroke, 1));
        painter.drawRect(QRectF(m_marqueeRect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (m_dropRow != -2) {
        painter.setPen(QPen(accent, 2));
        const QRect area = m_dropRow >= 0 ? QRect(0, rowViewportPosition(m_dropRow),
                                                  viewport()->width(), rowHeight(m_dropRow))
                                          : viewport()->rect();
        painter.drawRect(area.adjusted(1, 1, -1, -1));
    }
}
