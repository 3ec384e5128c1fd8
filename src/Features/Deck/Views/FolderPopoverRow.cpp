/*
 * Draws one child of a deck group as a popover row and turns mouse and drag input into calls on
 * the DeckViewModel. The node's kind, fixed at construction, decides the height, the painting,
 * what a click does and which context menu appears. A press is remembered until it becomes either
 * a drag, once the pointer has moved far enough, or a click on release. Menus and drags run event
 * loops of their own, during which the popover may replace its rows, so handlers work on copied
 * values and drops are deferred.
 */
#include "Features/Deck/Views/FolderPopoverRow.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/DeckDropActions.h"
#include "Features/Deck/ViewModels/DeckNodeReference.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/DeckItemIcon.h"
#include "Features/Deck/Views/InstantListMenu.h"
#include "Infrastructure/Persistence/BookmarkResolver.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <limits>

namespace {

constexpr int kRowHeight = 24;
constexpr int kSeparatorHeight = 9;
constexpr int kHorizontalPadding = 10;
constexpr int kIconSize = 16;

// Menus read a single ampersand as a shortcut mark, so it is doubled: "R&D" becomes "R&&D" and
// shows as "R&D". The text comes by value, so the caller's name stays as it was.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Folders are sorted out first, because asItem() is dereferenced for whatever is left.
FolderPopoverRow::Kind kindOf(const BookmarkNode& node)
{
    if (node.isFolder())
        return FolderPopoverRow::Kind::folder;
    return node.asItem()->isSeparator() ? FolderPopoverRow::Kind::separator
                                        : FolderPopoverRow::Kind::item;
}

} // namespace

FolderPopoverRow::FolderPopoverRow(const BookmarkNode& node, BookmarkFolder& group, qsizetype index,
                                   DeckViewModel& model, std::function<void()> closePopover,
                                   QWidget* parent)
    : QWidget(parent)
    , m_node(node)
    , m_group(&group)
    , m_index(index)
    , m_model(model)
    , m_closePopover(std::move(closePopover))
    , m_kind(kindOf(node))
{
    // Repaints the row when the icon source reports a change, as paintEvent() asks for the icon
    // anew each time.
    connect(&DeckItemIcon::notifier(), &DeckItemIcon::Notifier::changed, this,
            qOverload<>(&QWidget::update));
    setAcceptDrops(true);
    setAccessibleName(m_kind == Kind::separator ? L10n::text("tessaplume.menu.add_separator")
                                                : node.name());
}

QSize FolderPopoverRow::sizeHint() const
{
    return sizeHintFor(m_node, fontMetrics());
}

// Static so that the popover can lay out all children before their rows exist. A name 100 pixels
// wide gives 20 + 16 + 6 + 100 + 24 = 166. The final 24 leave room for a folder's arrow, which
// takes 12 from the text in paintEvent(); keep the two in step, or names get elided at their full
// hinted width.
QSize FolderPopoverRow::sizeHintFor(const BookmarkNode& node, const QFontMetrics& metrics)
{
    if (kindOf(node) == Kind::separator)
        return QSize(kIconSize, kSeparatorHeight);
    const int text = metrics.horizontalAdvance(node.name());
    return QSize(2 * kHorizontalPadding + kIconSize + 6 + text + 24, kRowHeight);
}

void FolderPopoverRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Filled first, so that the line, icon and text lie on top of it.
    if (m_targeted)
        painter.fillRect(rect(), palette().color(QPalette::Highlight).lighter(160));
    if (m_kind == Kind::separator) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(kHorizontalPadding, height() / 2, width() - kHorizontalPadding,
                         height() / 2);
        return;
    }
    const QRect iconRect(kHorizontalPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
    QIcon icon;
    if (BookmarkItem* item = m_node.asItem())
        icon = DeckItemIcon::forResolution(m_model.resolver().resolve(*item));
    else
        icon = SymbolIcon::icon(m_node.asFolder()->iconSymbol());
    icon.paint(&painter, iconRect);
    int right = width() - kHorizontalPadding;
    if (m_kind == Kind::folder) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        // The tip of a small arrow pointing right. In a row 220 wide and 24 high it lies at (207,
        // 12), with arms from (204, 8) and (204, 16).
        const QPointF tip(right - 3, height() / 2.0);
        painter.drawPolyline(
            QPolygonF{{tip.x() - 3, tip.y() - 4}, tip, {tip.x() - 3, tip.y() + 4}});
        right -= 12;
    }
    painter.setPen(palette().color(QPalette::WindowText));
    // QRect::right() is the last pixel inside, here 25, so adding 7 starts the text at 32: the
    // padding, the icon and a gap of 6. In a row 220 wide an item's text gets 178 pixels and a
    // folder's 166.
    const QRect textRect(iconRect.right() + 7, 0, right - iconRect.right() - 7, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_node.name(), Qt::ElideRight, textRect.width()));
}

void FolderPopoverRow::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts a click or a drag; the context menu has its own event.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
    }
}

void FolderPopoverRow::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 4
    // down begins a drag. Anything shorter still counts as a click.
    if (!m_pressed
        || (event->position().toPoint() - m_pressPosition).manhattanLength()
               < QApplication::startDragDistance())
        return;
    // Cleared before the drag, so that a later release is not taken for a click. The row's members
    // are left alone after exec(), which runs a loop of its own.
    m_pressed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(DeckNodeReference::mimeData(m_node.id()));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void FolderPopoverRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels the click.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton
                         && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (clicked)
        activate();
}

void FolderPopoverRow::activate()
{
    switch (m_kind) {
    case Kind::item: {
        // Copied before the call, so that closing afterwards needs no member of the row.
        const auto close = m_closePopover;
        m_model.openInActivePanel(*m_node.asItem());
        close();
        break;
    }
    case Kind::folder:
        showFolderChildrenMenu();
        break;
    case Kind::separator:
        break;
    }
}

// Shows one level only: entries open and close the popover, while nested groups appear disabled.
// If the repository throws an AppError, the list stays empty and no menu opens.
void FolderPopoverRow::showFolderChildrenMenu()
{
    QList<BookmarkNode> children;
    try {
        children = m_model.repository().children(*m_node.asFolder());
    } catch (const AppError&) {
    }
    QMenu menu;
    DeckViewModel& model = m_model;
    const auto close = m_closePopover;
    for (const BookmarkNode& child : children) {
        if (BookmarkItem* item = child.asItem()) {
            if (item->isSeparator()) {
                menu.addSeparator();
                continue;
            }
            menu.addAction(menuText(item->name()), [&model, item, close] {
                model.openInActivePanel(*item);
                close();
            });
        } else {
            menu.addAction(menuText(child.name()))->setEnabled(false);
        }
    }
    // An empty group has nothing to show; an empty menu would only swallow the next click.
    if (!menu.isEmpty())
        menu.exec(mapToGlobal(QPoint(width(), 0)));
}

void FolderPopoverRow::contextMenuEvent(QContextMenuEvent* event)
{
    // The handlers below capture these locals instead of the row, which a rebuild may delete while
    // a menu is open.
    DeckViewModel& model = m_model;
    const BookmarkNode node = m_node;
    BookmarkFolder* group = m_group;
    if (!group)
        return;
    const auto close = m_closePopover;
    if (m_kind == Kind::separator) {
        QMenu menu;
        menu.addAction(L10n::text("tessaplume.menu.remove_separator"),
                       [&model, node] { model.remove(node); });
        menu.exec(event->globalPos());
        return;
    }
    if (m_kind == Kind::folder) {
        QMenu menu;
        menu.addAction(L10n::text("tessaplume.menu.move_up"),
                       [&model, node, group] { model.moveWithinSiblings(node, -1, group); });
        menu.addAction(L10n::text("tessaplume.menu.move_down"),
                       [&model, node, group] { model.moveWithinSiblings(node, +1, group); });
        // Passes no parent and the largest index instead of a counted position. Of this menu's
        // commands, this one alone closes the popover.
        menu.addAction(L10n::text("tessaplume.menu.move_to_root"), [&model, node, close] {
            model.move(node, nullptr, std::numeric_limits<qsizetype>::max());
            close();
        });
        menu.addSeparator();
        menu.addAction(L10n::text("tessaplume.menu.add_separator"),
                       [&model, node, group] { model.addSeparator(node, *group); });
        menu.addSeparator();
        menu.addAction(L10n::text("tessaplume.menu.remove"),
                       [&model, node] { model.remove(node); });
        menu.exec(event->globalPos());
        return;
    }
    BookmarkItem* item = m_node.asItem();
    // The menu runs its own loop, in which the popover may rebuild its rows and the store drop
    // the item: the handlers hold the item and its group weakly.
    const QPointer<BookmarkItem> target = item;
    const QPointer<BookmarkFolder> targetGroup = group;
    InstantListMenu::Options options;
    options.header = {
        InstantListHeaderEntry::action(L10n::text("tessaplume.menu.open"),
                                       [&model, target, close] {
                                           if (target)
                                               model.openInActivePanel(*target);
                                           close();
                                       }),
        InstantListHeaderEntry::action(L10n::text("tessaplume.menu.add_separator"),
                                       [&model, target, targetGroup] {
                                           if (target && targetGroup)
                                               model.addSeparator(BookmarkNode::item(target),
                                                                  *targetGroup);
                                       }),
        InstantListHeaderEntry::action(L10n::text("tessaplume.menu.remove"),
                                       [&model, target] {
                                           if (target)
                                               model.remove(BookmarkNode::item(target));
                                       }),
    };
    // Activating an entry of the list itself closes the popover, as the Open entry in the header
    // does.
    options.onActivate = close;
    // make() may give no menu, and the right-click then shows nothing.
    if (auto menu = InstantListMenu::make(*item, model.weakReference(), std::move(options)))
        menu->run(event->globalPos());
}

void FolderPopoverRow::setTargeted(bool targeted)
{
    // Skips the repaint when nothing changes.
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    update();
}

void FolderPopoverRow::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = DeckDropActions::action(*event);
    // A drag with no usable action is refused before the row is highlighted.
    if (action == Qt::IgnoreAction)
        return event->ignore();
    // Set before accepting, so the source is told this action rather than the one it proposed.
    event->setDropAction(action);
    event->accept();
    setTargeted(true);
}

void FolderPopoverRow::dragLeaveEvent(QDragLeaveEvent*)
{
    setTargeted(false);
}

void FolderPopoverRow::dropEvent(QDropEvent* event)
{
    // A drop sends no leave event, so the highlight is removed here, ahead of the early return for
    // a drop without URLs.
    setTargeted(false);
    const Qt::DropAction action = DeckDropActions::action(*event);
    const auto urls = DeckDropActions::dropped(*event);
    if (urls.isEmpty())
        return event->ignore();
    event->setDropAction(action);
    event->accept();
    // Handled on a later turn: the drop rebuilds the popover, which deletes this row.
    DeckViewModel& model = m_model;
    // The model is the timer's context, not the row, so the drop is still handled after the row is
    // deleted and is discarded only if the model goes first. The row's id and index are copied for
    // the same reason, and the group is checked again when the call runs.
    QTimer::singleShot(0, &model,
                       [&model, group = m_group, rowID = m_node.id(), index = m_index, urls] {
                           if (group)
                               DeckDropActions::dropOnPopoverRow(model, *group, rowID, index, urls);
                       });
}
