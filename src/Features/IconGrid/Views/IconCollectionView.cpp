/*
 * Shows a wrapping grid of file cells and turns paint, mouse, key and drag events into drawing,
 * selection and callbacks, working from its own copy of the owner's inputs. Cell positions are
 * computed on demand in content coordinates, and subtracting the scroll bar's value gives viewport
 * coordinates. A click, arrow key or rubber band changes the index-based selection first, and
 * syncSelectionToOwner then reports it as URLs. State from the owner comes in through apply, which
 * sets the selection without reporting it. Painting a cell is what requests its thumbnail, and a
 * finished request repaints that cell.
 */
#include "Features/IconGrid/Views/IconCollectionView.h"

#include "Common/UI/AppFont.h"
#include "Common/UI/FileIcon.h"
#include "Common/UI/RenameTextField.h"
#include "Features/FileList/ViewModels/FolderDropTarget.h"
#include "Features/FileList/Views/ItemDrag.h"
#include "Features/FileList/Views/ItemViewKeys.h"
#include "Features/IconGrid/ViewModels/ThumbnailEligibility.h"
#include "Features/IconGrid/Views/IconCellPainter.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace {

// Focus the grid leaves alone: text being edited, and other lists and grids the user works in.
bool keepsFocus(const QWidget* widget)
{
    // A null widget fails all of these casts, so the grid may take the keyboard when nothing in
    // the application holds it.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget)
           || qobject_cast<const QAbstractItemView*>(widget)
           || qobject_cast<const IconCollectionView*>(widget);
}

} // namespace

IconCollectionView::IconCollectionView(const Inputs& inputs, Callbacks callbacks,
                                       IconThumbnailProvider& thumbnails, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_callbacks(std::move(callbacks))
    , m_thumbnails(thumbnails)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // paintEvent fills the exposed area itself with the panel colour.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    // A reveal requested before the grid existed is not acted on.
    m_lastRevealToken = inputs.reveal ? inputs.reveal->token : 0;
    // Differs from every real list, so the first apply lays everything out.
    m_inputs.items = {FileItem{}};
    // An empty folder is laid out too: its zero items differ from the placeholder's one.
    apply(inputs);
}

IconCollectionView::~IconCollectionView() = default;

// Built from the current inputs and viewport width at each call, so there is no stored geometry to
// refresh after a resize or an apply.
IconGridLayout IconCollectionView::gridLayout() const
{
    return IconGridLayout(m_inputs.iconSize, m_inputs.fontSize, viewport()->width(),
                          int(m_inputs.items.size()));
}

// The fractional cell is rounded outwards to whole pixels, then moved by the scroll offset: a cell
// at content y 500 with the bar at 300 lands at y 200. The result may lie outside the viewport.
QRect IconCollectionView::itemViewportRect(int index) const
{
    return gridLayout().itemRect(index).toAlignedRect().translated(0,
                                                                   -verticalScrollBar()->value());
}

// The reverse of itemViewportRect's shift: viewport y 200 with the bar at 300 looks up content y
// 500. Empty when the layout finds no cell there.
std::optional<int> IconCollectionView::indexAtViewport(QPoint point) const
{
    return gridLayout().indexAt(QPointF(point.x(), point.y() + verticalScrollBar()->value()));
}

// Compares the new inputs with the old ones, stores them, and then brings layout, rename field,
// selection, focus and scroll position into line, in that order. The later steps look items up by
// URL, so the position index has to be rebuilt before them.
void IconCollectionView::apply(const Inputs& inputs)
{
    const bool same = inputs.items == m_inputs.items;
    const bool changed =
        inputs.iconSize != m_inputs.iconSize || inputs.fontSize != m_inputs.fontSize
        || inputs.foreground != m_inputs.foreground || inputs.fontFamily != m_inputs.fontFamily;
    // O(1) for the set the grid reported itself (shared), O(n) for another.
    const bool selectionSame = same && inputs.selectsWholeListing == m_inputs.selectsWholeListing
                               && inputs.selection == m_inputs.selection;
    // The comparisons above need the old inputs, while everything below, including the helpers it
    // calls, reads the new ones.
    m_inputs = inputs;
    if (!same) {
        m_selection.itemsReplaced();
        m_positions.setItems(m_inputs.items);
    }
    if (changed || !same) {
        ++m_fullReloads;
        updateScrollBars();
        viewport()->update();
    }

    // Inline rename: only the cells whose rename state changed are refreshed.
    if (m_inputs.renamingItemID != m_lastRenamingItemID) {
        // Holds the cell losing the field and the cell gaining it. An absent id, or one that is
        // not in the list, adds nothing, and two ids at the same position add one cell.
        QSet<int> touched;
        for (const auto& id : {m_lastRenamingItemID, m_inputs.renamingItemID}) {
            if (const auto found = id ? indexOf(*id) : std::nullopt)
                touched.insert(*found);
        }
        m_lastRenamingItemID = m_inputs.renamingItemID;
        // With a new list or look the whole viewport is already due for repainting, so single
        // cells need no refresh.
        if (!touched.isEmpty() && same && !changed)
            refreshCells(touched);
    }
    // Runs at every apply, not just when the renamed item changes, so new draft text reaches an
    // open field and the field follows its cell after a relayout.
    updateRenameField();

    // The owner's selection, pushed without echoing it back.
    const IndexRanges pushed =
        selectionSame                 ? m_selection.selected()
        : m_inputs.selectsWholeListing ? IndexRanges::all(int(m_inputs.items.size()))
                                       : m_positions.positionsOf(m_inputs.selection);
    // After a select-all by key the grid already holds every index, so when the owner answers with
    // selectsWholeListing the ranges match and nothing is repainted.
    if (pushed != m_selection.selected()) {
        m_selection.setSelected(pushed);
        viewport()->update();
    }

    if (isVisible())
        enforceFocusIfActive();

    if (m_inputs.reveal && m_inputs.reveal->token != m_lastRevealToken) {
        // Recorded even when the URL is not in the list, so a later apply with the same token does
        // not try again.
        m_lastRevealToken = m_inputs.reveal->token;
        if (const auto found = indexOf(m_inputs.reveal->url)) {
            const int index = *found;
            // The scroll waits for the event loop. Another apply may have shortened the list by
            // then, so the index is checked again before use.
            QPointer<IconCollectionView> self = this;
            QTimer::singleShot(0, this, [self, index] {
                if (self && index < self->m_inputs.items.size())
                    self->scrollToIndex(index, true);
            });
        }
    }
}

// Content 900 high in a viewport of 600 gives the range 0 to 300, and content of 400 gives 0 to 0.
// The scroll bar pulls its value back into the range when the range shrinks.
void IconCollectionView::updateScrollBars()
{
    const IconGridLayout grid = gridLayout();
    const int content = int(std::ceil(grid.contentHeight()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void IconCollectionView::refreshCell(int index)
{
    ++m_cellReloads;
    // A long name and the selection behind it are drawn past the cell's sides, so repainting the
    // bare cell would leave remnants there.
    const int reach = int(std::ceil(IconCellPainter::overhang())) + 2;
    viewport()->update(itemViewportRect(index).adjusted(-reach, -2, reach, 2));
}

void IconCollectionView::refreshCells(const QSet<int>& indexes)
{
    for (int index : indexes)
        refreshCell(index);
}

// Called after user input has changed m_selection. It repaints and, when the resulting URLs differ
// from what the owner last knew, stores them and reports them.
void IconCollectionView::syncSelectionToOwner()
{
    QSet<QUrl> urls = m_positions.urlsAt(m_selection.selected());
    // Comes before the early return because the rubber band needs redrawing even when it crosses
    // the same cells as before.
    viewport()->update();
    // While the whole listing is selected, the stored set is empty. Clearing the selection then
    // also yields an empty set, and without the flag the two would look equal and the change would
    // go unreported.
    if (!m_inputs.selectsWholeListing && urls == m_inputs.selection)
        return;
    // Stored before the callback, so if the owner calls apply with this same set from inside it,
    // the selection compares equal and nothing is reported twice.
    m_inputs.selection = urls;
    m_inputs.selectsWholeListing = false;
    if (m_callbacks.onSelectionChange)
        m_callbacks.onSelectionChange(urls);
}

// Brings a cell into view, either at the top or by the smallest move. With the bar at 300 and a
// viewport of 600, a cell from 850 to 950 passes the lower edge at 900, so the view moves until
// 950 plus the inset is at the bottom. A cell already in full view causes no scroll, and the bar
// limits values outside its range.
void IconCollectionView::scrollToIndex(int index, bool toTop)
{
    const QRectF rect = gridLayout().itemRect(index);
    QScrollBar* bar = verticalScrollBar();
    const int top = int(rect.top()) - int(IconGridLayout::kInset);
    if (toTop) {
        bar->setValue(top);
        return;
    }
    // The nearer of the top and bottom edges.
    if (rect.top() < bar->value())
        bar->setValue(top);
    else if (rect.bottom() > bar->value() + viewport()->height())
        bar->setValue(int(std::ceil(rect.bottom() + IconGridLayout::kInset))
                      - viewport()->height());
}

// Takes the keyboard only for the active panel in the active window, and not from a widget that
// keepsFocus names.
void IconCollectionView::enforceFocusIfActive()
{
    if (!m_inputs.isActivePanel || !window()->isActiveWindow())
        return;
    QWidget* focused = QApplication::focusWidget();
    if (focused == this || keepsFocus(focused))
        return;
    setFocus(Qt::OtherFocusReason);
}

// Makes the field match the inputs: removed when no listed item is being renamed, created when the
// item's index is new, otherwise given the current draft. Apply, resizing and scrolling call it,
// so it must be harmless to repeat.
void IconCollectionView::updateRenameField()
{
    std::optional<int> index;
    if (m_inputs.renamingItemID)
        if (const auto found = indexOf(*m_inputs.renamingItemID))
            index = *found;
    if (!index) {
        if (m_renameField) {
            // The keyboard comes back here rather than to whatever follows the field.
            if (m_renameField->hasFocus())
                setFocus(Qt::OtherFocusReason);
            // Deletion is deferred because this can run inside one of the field's own callbacks,
            // for example when a commit leads the owner to call apply.
            m_renameField->deleteLater();
        }
        m_renameField = nullptr;
        m_renameIndex.reset();
        return;
    }
    if (!m_renameField || m_renameIndex != index) {
        if (m_renameField)
            m_renameField->deleteLater();
        const FileItem& item = m_inputs.items.at(*index);
        RenameTextField::Callbacks callbacks{m_callbacks.onRenameDraftChange,
                                             m_callbacks.onRenameCommit,
                                             m_callbacks.onRenameCancel};
        // A child of the viewport, so its geometry is in viewport coordinates and it is clipped
        // with the cells.
        m_renameField = new RenameTextField(m_inputs.renameDraft, !item.isDirectory,
                                            std::move(callbacks), viewport());
        m_renameField->setFont(AppFont::font(
            m_inputs.fontFamily, IconGridLayout::cellFontSize(m_inputs.fontSize), QFont::Normal));
        m_renameField->setAlignment(Qt::AlignCenter);
        // Must be set before scrolling. A scroll re-enters this method through scrollContentsBy,
        // and with the old index it would discard the new field and create another.
        m_renameIndex = index;
        // Done only on creation, so the user can scroll away from the item while renaming it.
        scrollToIndex(*index, false);
    } else {
        m_renameField->setBoundText(m_inputs.renameDraft);
    }
    // Computed after the possible scroll above, so it uses the final offset.
    const QRectF cell = itemViewportRect(*index);
    const QRectF names = IconCellPainter::nameRect(cell, m_inputs.iconSize);
    const int height = m_renameField->sizeHint().height();
    m_renameField->setGeometry(int(cell.left()), int(names.top()), int(cell.width()), height);
    m_renameField->show();
}

// Called while painting, so it does not wait: it returns a cached image, or nothing after starting
// a request if one is needed. The cell shows its icon until the request ends and refreshCell
// brings it back here.
std::optional<QImage> IconCollectionView::thumbnailFor(int index)
{
    const FileItem& item = m_inputs.items.at(index);
    if (!ThumbnailEligibility::usesThumbnail(item))
        return std::nullopt;
    if (auto cached = m_thumbnails.cachedThumbnail(item.url(), item.modificationDate))
        return cached;
    const QString taskID = ThumbnailEligibility::taskID(item);
    // Without this check, each repaint during loading would start another request, and a file that
    // yields no image would be tried again at each paint.
    if (m_thumbnailsInFlight.contains(taskID) || m_thumbnailFailures.contains(taskID))
        return std::nullopt;
    m_thumbnailsInFlight.insert(taskID);
    QPointer<IconCollectionView> self = this;
    // Tells the provider that the result is no longer wanted: the grid is gone, or the index has
    // scrolled out of view or now belongs to another task.
    const auto cancelled = [self, index, taskID] {
        return !self || !self->isShowing(index, taskID);
    };
    MainThread::relay(m_thumbnails.thumbnail(item.url(), item.modificationDate,
                                             ThumbnailEligibility::isImage(item), cancelled))
        .then(qApp, [self, index, taskID](const std::optional<QImage>& image) {
            if (!self)
                return;
            // Removed before the visibility check, so a cell that scrolled away can be requested
            // again when it returns. The check also keeps an empty result for such a cell, which
            // may just be a cancelled request, from being recorded as a failure.
            self->m_thumbnailsInFlight.remove(taskID);
            if (!self->isShowing(index, taskID))
                return;
            if (image)
                self->refreshCell(index);
            else
                self->m_thumbnailFailures.insert(taskID);
        });
    return std::nullopt;
}

// The index alone is not enough, since a new list can put another file at the same position;
// comparing the task identity catches that.
bool IconCollectionView::isShowing(int index, const QString& taskID) const
{
    if (index < 0 || index >= m_inputs.items.size()
        || ThumbnailEligibility::taskID(m_inputs.items.at(index)) != taskID)
        return false;
    return itemViewportRect(index).intersects(viewport()->rect());
}

IconCellPainter::Style IconCollectionView::cellStyle() const
{
    IconCellPainter::Style style;
    style.iconSize = m_inputs.iconSize;
    style.font = AppFont::font(m_inputs.fontFamily, IconGridLayout::cellFontSize(m_inputs.fontSize),
                               QFont::Normal);
    style.foreground = m_inputs.foreground;
    style.palette = palette();
    return style;
}

void IconCollectionView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
    const IconGridLayout grid = gridLayout();
    const QRect dirty = event->rect();
    painter.fillRect(dirty, m_inputs.background.value_or(palette().color(QPalette::Base)));
    // QRect's bottom is the last row of pixels inside it, hence the 1. A dirty area 100 high from
    // y 0, with the bar at 50, spans content 50 to 150.
    const auto [first, last] = grid.rowsSpanning(dirty.top() + offset, dirty.bottom() + 1 + offset);
    const IconCellPainter::Style style = cellStyle();
    for (int i = first; i <= last; ++i) {
        const QRectF cell = grid.itemRect(i).translated(0, -offset);
        const double reach = IconCellPainter::overhang();
        // The row range covers full rows, so cells beside the dirty area are dropped here. That
        // also keeps a one-cell refresh from asking for thumbnails across the whole row.
        if (!cell.adjusted(-reach, 0, reach, 0).intersects(dirty))
            continue;
        const FileItem& item = m_inputs.items.at(i);
        const bool renaming = m_renameIndex == i && m_renameField;
        // A copy, because clearing the name in m_inputs would make the next apply see a different
        // list and reload everything.
        FileItem shown = item;
        if (renaming)
            shown.name.clear(); // the field stands where the name is
        IconCellPainter::paint(painter, cell, shown, thumbnailFor(i),
                               m_selection.selected().contains(i) || renaming, m_dropIndex == i,
                               style);
    }
    // The rectangle is null between the press and the first move, so a plain click on empty space
    // draws no band.
    if (m_marqueeActive && !m_marqueeRect.isNull()) {
        QColor accent = palette().color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlphaF(0.18);
        accent.setAlphaF(0.55);
        painter.setPen(QPen(accent, 1));
        painter.setBrush(fill);
        painter.drawRect(m_marqueeRect.translated(0, -offset));
    }
}

// A new width can change the number of cells in a row, which alters both the content height and
// the place of the renamed cell.
void IconCollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateRenameField();
}

void IconCollectionView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // A grid that replaces the panel's table or columns takes the keyboard they held.
    enforceFocusIfActive();
}

// Cells are painted at the new offset rather than shifted, and cells coming into view request
// their thumbnails in that paint. The rename field is a widget of its own and has to be moved
// separately.
void IconCollectionView::scrollContentsBy(int, int)
{
    viewport()->update();
    if (m_renameField)
        updateRenameField();
}

void IconCollectionView::mousePressEvent(QMouseEvent* event)
{
    if (m_callbacks.onActivatePanel
        && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        m_callbacks.onActivatePanel();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // Only settles the selection. The menu is opened by contextMenuEvent, which then finds the
        // clicked item already selected.
        m_selection.rightClick(indexAtViewport(point));
        syncSelectionToOwner();
        return;
    }
    if (event->button() == Qt::LeftButton)
        handleLeftPress(event);
}

void IconCollectionView::handleLeftPress(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const std::optional<int> index = indexAtViewport(point);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Kept in content coordinates, so the band's starting corner stays on the same spot of the
    // grid if the view scrolls during the drag.
    m_pressPoint = point + QPoint(0, verticalScrollBar()->value());
    m_pressedIndex = index;
    m_pressMaySelectOnly = false;
    // Shift is tested before Ctrl, so with both held this is a range selection, and Ctrl is passed
    // on as its second argument.
    if (index && (modifiers & Qt::ShiftModifier)) {
        m_selection.rangeSelect(*index, modifiers & Qt::ControlModifier,
                                int(m_inputs.items.size()));
        syncSelectionToOwner();
        return;
    }
    const bool toggle = modifiers & Qt::ControlModifier;
    if (index && !toggle && m_selection.selected().contains(*index)
        && m_selection.selected().count() > 1) {
        // The whole selection may be about to be dragged; a click without a drag selects the
        // item alone on release.
        m_pressMaySelectOnly = true;
        // The selection stays as it is, but later Shift ranges and arrow keys start from this
        // item.
        m_selection.moveAnchorAndCursor(*index);
        return;
    }
    if (!index) {
        m_marqueeActive = true;
        // Ctrl keeps the existing selection as the base the band adds to; otherwise the band
        // starts from nothing. It is taken before the click below, which can change the selection.
        m_marqueeBase = toggle ? m_selection.selected() : IndexRanges();
        m_marqueeRect = QRect();
    }
    m_selection.click(index, toggle);
    syncSelectionToOwner();
}

void IconCollectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (m_marqueeActive) {
        updateMarquee(point);
        return;
    }
    const QPoint content = point + QPoint(0, verticalScrollBar()->value());
    // The distance is horizontal plus vertical movement: with a drag distance of 10, moving 6
    // right and 4 down starts the drag.
    if (m_pressedIndex
        && (content - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared so that a release after the drag has begun cannot reduce the selection to one
        // item. m_pressedIndex is cleared only afterwards, because startDrag reads it.
        m_pressMaySelectOnly = false;
        startDrag();
        m_pressedIndex.reset();
    }
}

// Starts from the base at each move instead of adding to the last result, so cells drop out when
// the band shrinks. With base 2 and a band over 5 and 6 the selection is 2, 5, 6; pulled back to 5
// alone it is 2, 5.
void IconCollectionView::updateMarquee(QPoint viewportPoint)
{
    const QPoint content = viewportPoint + QPoint(0, verticalScrollBar()->value());
    m_marqueeRect = QRect(m_pressPoint, content).normalized();
    const IconGridLayout grid = gridLayout();
    std::vector<int> crossed;
    // Only the rows the band spans are tested, so the cost follows the size of the band and not of
    // the folder.
    const auto [first, last] = grid.rowsSpanning(m_marqueeRect.top(), m_marqueeRect.bottom() + 1);
    for (int i = first; i <= last; ++i) {
        if (grid.itemRect(i).intersects(QRectF(m_marqueeRect)))
            crossed.push_back(i);
    }
    IndexRanges hits = m_marqueeBase;
    hits.unite(IndexRanges::of(std::move(crossed)));
    m_selection.setSelected(hits);
    syncSelectionToOwner();
}

void IconCollectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_marqueeActive) {
        m_marqueeActive = false;
        m_marqueeRect = QRect();
        viewport()->update();
    }
    // The press landed on one of several selected items and no drag followed, so that item alone
    // becomes selected now.
    if (m_pressMaySelectOnly && m_pressedIndex) {
        m_selection.click(m_pressedIndex, false);
        syncSelectionToOwner();
    }
    m_pressMaySelectOnly = false;
    m_pressedIndex.reset();
}

// Qt sends this in place of the second press, after a full first click has selected the item. On a
// cell, m_pressedIndex therefore stays empty, and moving the mouse before the release starts no
// drag.
void IconCollectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> index = indexAtViewport(event->position().toPoint());
    if (!index) {
        mousePressEvent(event); // a double click on empty space acts as a click
        return;
    }
    if (m_callbacks.onActivatePanel)
        m_callbacks.onActivatePanel();
    if (m_callbacks.onActivate)
        m_callbacks.onActivate(m_inputs.items.at(*index));
}

void IconCollectionView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_callbacks.contextMenuProvider)
        return;
    // A menu opened by mouse follows a right press, which has already activated the panel.
    if (event->reason() != QContextMenuEvent::Mouse) {
        // The keyboard's menu key acts on the selection as it stands.
        if (m_callbacks.onActivatePanel)
            m_callbacks.onActivatePanel();
    }
    QMenu* menu = m_callbacks.contextMenuProvider();
    if (!menu)
        return;
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void IconCollectionView::keyPressEvent(QKeyEvent* event)
{
    const ItemViewKeys::Press press = ItemViewKeys::read(*event);
    std::optional<IconArrowDirection> direction;
    switch (press.action) {
    case ItemViewKeys::Action::quickLook:
        if (m_callbacks.onQuickLook)
            m_callbacks.onQuickLook();
        return;
    case ItemViewKeys::Action::returnKey:
        if (m_callbacks.onReturnKey)
            m_callbacks.onReturnKey();
        return;
    case ItemViewKeys::Action::selectAll:
        m_selection.selectAll(int(m_inputs.items.size()));
        // The owner is told to select its listing whole, which avoids building a URL for each
        // item. Without that callback, or with an empty list, the ordinary report is used.
        if (m_callbacks.onSelectAll && !m_inputs.items.isEmpty()) {
            viewport()->update();
            m_callbacks.onSelectAll();
        } else {
            syncSelectionToOwner();
        }
        return;
    case ItemViewKeys::Action::left:
        direction = IconArrowDirection::left;
        break;
    case ItemViewKeys::Action::right:
        direction = IconArrowDirection::right;
        break;
    case ItemViewKeys::Action::up:
        direction = IconArrowDirection::up;
        break;
    case ItemViewKeys::Action::down:
        direction = IconArrowDirection::down;
        break;
    case ItemViewKeys::Action::none:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const IconGridLayout grid = gridLayout();
    if (const auto target =
            m_selection.arrow(*direction, press.extend, grid.count(), grid.itemsPerRow())) {
        // Scrolls before reporting, because the report may lead the owner to apply another list,
        // and the index would then no longer fit.
        scrollToIndex(*target, false);
        syncSelectionToOwner();
    }
}

void IconCollectionView::startDrag()
{
    // An apply between the press and the move may have shortened the list, leaving the pressed
    // index past its end.
    if (!m_pressedIndex || *m_pressedIndex >= m_inputs.items.size())
        return;
    // The whole selection when the dragged item belongs to it, else the item alone.
    const IndexRanges dragged = m_selection.selected().contains(*m_pressedIndex)
                                    ? m_selection.selected()
                                    : IndexRanges::of({*m_pressedIndex});
    ItemDrag::start(this, m_positions.orderedURLsAt(dragged),
                    FileIcon::icon(m_inputs.items.at(*m_pressedIndex)).pixmap(48, 48));
}

// Empty over a plain file as well as over empty space. dropFolder turns that into the shown
// folder.
std::optional<int> IconCollectionView::dropIndexAt(QPoint viewportPoint) const
{
    const std::optional<int> index = indexAtViewport(viewportPoint);
    if (index && FolderDropTarget::dropFolder(m_inputs.items.at(*index)))
        return index;
    return std::nullopt;
}

QUrl IconCollectionView::dropFolder(const std::optional<int>& index) const
{
    if (!index)
        return m_inputs.currentFolder;
    return FolderDropTarget::dropFolder(m_inputs.items.at(*index))
        .value_or(m_inputs.currentFolder);
}

DropDecision IconCollectionView::trackDrag(QDragMoveEvent& event)
{
    const std::optional<int> index = dropIndexAt(event.position().toPoint());
    const DropDecision decision = DropController::decide(
        DropController::request(event, DropRequest::Target::localFolder, dropFolder(index)));
    // A folder that refuses the drop gets neither the border nor a spring-loading report; an empty
    // value is reported instead.
    const std::optional<int> marked = decision.accepted() ? index : std::nullopt;
    if (m_callbacks.onSpringHover)
        m_callbacks.onSpringHover(marked ? std::optional(dropFolder(marked)) : std::nullopt);
    // The hover is reported at each move, but cells are repainted only when the mark changes: the
    // old one to lose the border, the new one to gain it.
    if (m_dropIndex != marked) {
        if (m_dropIndex)
            refreshCell(*m_dropIndex);
        m_dropIndex = marked;
        if (m_dropIndex)
            refreshCell(*m_dropIndex);
    }
    return decision;
}

void IconCollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DropController::carriesUsable(DropController::request(
            *event, DropRequest::Target::localFolder, m_inputs.currentFolder))) {
        event->ignore();
        return;
    }
    // The entry point is tracked at once, so a folder under it is marked without waiting for the
    // first move.
    DropController::answerEntry(*event, trackDrag(*event));
}

void IconCollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    DropController::answerMove(*event, trackDrag(*event));
}

void IconCollectionView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_dropIndex)
        refreshCell(*m_dropIndex);
    m_dropIndex.reset();
    if (m_callbacks.onSpringEnd)
        m_callbacks.onSpringEnd();
    QAbstractScrollArea::dragLeaveEvent(event);
}

// Qt sends no leave event after a drop, so the mark and the spring-loading are ended here. The
// target is worked out again from the drop position and does not depend on the last marked cell.
void IconCollectionView::dropEvent(QDropEvent* event)
{
    if (m_callbacks.onSpringEnd)
        m_callbacks.onSpringEnd();
    if (m_dropIndex)
        refreshCell(*m_dropIndex);
    m_dropIndex.reset();
    const std::optional<int> index = dropIndexAt(event->position().toPoint());
    const DropDecision done = DropController::perform(
        DropController::request(*event, DropRequest::Target::localFolder, dropFolder(index)),
        event->mimeData(), {m_callbacks.onDrop, {}, {}, m_callbacks.onDropError});
    if (!done.accepted()) {
        event->ignore();
        return;
    }
    // Tells the drag source which action was really carried out. Plain accept keeps that action,
    // whereas acceptProposedAction would put the proposed one back.
    event->setDropAction(done.action);
    event->accept();
}
