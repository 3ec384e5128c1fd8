#include "Features/Deck/Views/BookmarkChip.h"

#include "Common/UI/RenameTextField.h"
#include "Common/UI/SymbolIcon.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/DeckDropActions.h"
#include "Features/Deck/ViewModels/DeckNodeReference.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/DeckItemIcon.h"
#include "Features/Deck/Views/FolderEditSheet.h"
#include "Features/Deck/Views/FolderGroupPopover.h"
#include "Features/Deck/Views/InstantListMenu.h"
#include "Infrastructure/Persistence/BookmarkResolver.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {

constexpr int kRenameFieldWidth = 140;

} // namespace

BookmarkChip::BookmarkChip(const BookmarkNode& node, int depth, DeckViewModel& model,
                           UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_node(node)
    , m_depth(depth)
    , m_model(model)
    , m_defaults(defaults)
    , m_style(DeckChipStyle::read(defaults))
{
    setAttribute(Qt::WA_Hover);
    connect(&DeckItemIcon::notifier(), &DeckItemIcon::Notifier::changed, this,
            qOverload<>(&QWidget::update));
    readNode();
    for (QTimer* timer : {&m_hoverOpenTimer, &m_hoverCloseTimer})
        timer->setSingleShot(true);
    m_hoverOpenTimer.setInterval(kSpringOpenMs);
    m_hoverCloseTimer.setInterval(kHoverCloseMs);
    connect(&m_hoverOpenTimer, &QTimer::timeout, this,
            [this] { m_model.setHoveredFolderID(m_nodeID); });
    connect(&m_hoverCloseTimer, &QTimer::timeout, this, [this] {
        if (m_model.hoveredFolderID() == m_nodeID)
            m_model.setHoveredFolderID(std::nullopt);
    });
    connect(&model, &DeckViewModel::renamingNodeIDChanged, this, &BookmarkChip::syncRenameField);
    connect(&model, &DeckViewModel::hoveredFolderIDChanged, this, &BookmarkChip::syncPopover);
    syncRenameField();
}

void BookmarkChip::refresh(const BookmarkNode& node)
{
    m_node = node;
    m_style = DeckChipStyle::read(m_defaults);
    readNode();
    // A redo brings back an object of the same id: its chip shows again.
    if (std::exchange(m_hiddenAsGone, false))
        show();
    updateGeometry();
    update();
}

void BookmarkChip::readNode()
{
    m_nodeID = m_node.id();
    // The object goes before the deck's rebuild drops this chip; until then it shows nothing.
    QObject::disconnect(m_nodeGone);
    QObject* object = m_node.isItem() ? static_cast<QObject*>(m_node.asItem())
                                      : static_cast<QObject*>(m_node.asFolder());
    m_nodeGone = connect(object, &QObject::destroyed, this, [this] {
        m_hoverOpenTimer.stop();
        m_hiddenAsGone = true;
        hide();
    });
    setAcceptDrops(m_node.isFolder());
    setAccessibleName(m_node.name());
    m_unresolved = false;
    if (BookmarkItem* item = m_node.asItem())
        m_unresolved = !m_model.resolver().resolve(*item).isResolved();
    setAccessibleDescription(L10n::text(m_unresolved ? "tessaplume.a11y.chip_unresolved_hint"
                                                     : "tessaplume.a11y.chip_hint"));
}

BookmarkChip::~BookmarkChip()
{
    if (m_popover)
        m_popover->deleteLater();
}

void BookmarkChip::setDelays(int springOpenMs, int hoverCloseMs)
{
    m_hoverOpenTimer.setInterval(springOpenMs);
    m_hoverCloseTimer.setInterval(hoverCloseMs);
}

bool BookmarkChip::isHoverMode() const
{
    // Only "click" waits for a click: any other stored text, an unknown one too, hovers.
    const SettingDescriptor& mode = Setting::tessaplumeGroupOpenMode;
    return m_defaults.string(mode.key, mode.defaultValue.toString()) != QStringLiteral("click");
}

QSize BookmarkChip::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font());
    const double height = metrics.height() + 2 * m_style.verticalPadding;
    if (m_renameField)
        return QSize(kRenameFieldWidth,
                     qCeil(std::max(height, double(m_renameField->sizeHint().height()))));
    double width = 2 * DeckChipStyle::kHorizontalPadding + metrics.horizontalAdvance(m_node.name());
    width +=
        (m_node.isItem() ? m_style.iconSize() : m_style.symbolSize()) + DeckChipStyle::kSpacing;
    if (m_node.isFolder())
        width += DeckChipStyle::kSpacing + m_style.chevronSize();
    return QSize(qCeil(width), qCeil(height));
}

void BookmarkChip::paintEvent(QPaintEvent*)
{
    if (m_renameField)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath background;
    background.addRoundedRect(bounds, DeckChipStyle::kCornerRadius, DeckChipStyle::kCornerRadius);
    painter.fillPath(background, m_style.background(palette().color(QPalette::WindowText)));

    const QColor foreground = m_style.foreground(palette().color(QPalette::WindowText));
    double x = DeckChipStyle::kHorizontalPadding;
    const double centreY = bounds.center().y();
    painter.save();
    if (m_unresolved)
        painter.setOpacity(0.4);
    if (BookmarkItem* item = m_node.asItem()) {
        const double edge = m_style.iconSize();
        const QIcon icon = DeckItemIcon::forResolution(m_model.resolver().resolve(*item));
        icon.paint(&painter, QRectF(x, centreY - edge / 2, edge, edge).toRect());
        x += edge + DeckChipStyle::kSpacing;
    } else {
        const double edge = m_style.symbolSize();
        SymbolIcon::icon(m_node.asFolder()->iconSymbol())
            .paint(&painter, QRectF(x, centreY - edge / 2, edge, edge).toRect());
        x += edge + DeckChipStyle::kSpacing;
    }
    painter.setFont(m_style.font());
    painter.setPen(foreground);
    const double chevronWidth =
        m_node.isFolder() ? DeckChipStyle::kSpacing + m_style.chevronSize() : 0;
    const QRectF textRect(x, 0,
                          bounds.width() - x - DeckChipStyle::kHorizontalPadding - chevronWidth,
                          bounds.height());
    painter.drawText(
        textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(m_node.name(), Qt::ElideRight, int(textRect.width())));
    painter.restore();

    if (BookmarkFolder* group = m_node.asFolder()) {
        const double size = m_style.chevronSize();
        const QPointF tip(bounds.right() - DeckChipStyle::kHorizontalPadding - size / 2,
                          centreY + size / 4);
        QPen pen(m_style.chevron(palette().color(QPalette::PlaceholderText)), 1.5);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF{{tip.x() - size / 2, tip.y() - size / 2},
                                       tip,
                                       {tip.x() + size / 2, tip.y() - size / 2}});
        if (group->workspaceID()) {
            const QRectF badge(bounds.right() - 7, 0, 7, 7);
            SymbolIcon::icon(QStringLiteral("macwindow.on.rectangle"))
                .paint(&painter, badge.toRect());
        }
    } else if (m_unresolved) {
        const QRectF badge(bounds.right() - 8, 0, 8, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 149, 0));
        painter.drawPolygon(
            QPolygonF{{badge.center().x(), badge.top()}, badge.bottomRight(), badge.bottomLeft()});
    }
}

void BookmarkChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void BookmarkChip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed
        && (event->position().toPoint() - m_pressPosition).manhattanLength()
               >= QApplication::startDragDistance()) {
        m_pressed = false;
        startDrag();
    }
}

void BookmarkChip::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clicked = m_pressed && event->button() == Qt::LeftButton
                         && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (clicked)
        click();
}

void BookmarkChip::click()
{
    if (BookmarkItem* item = m_node.asItem()) {
        m_model.openInActivePanel(*item);
        return;
    }
    if (m_model.hoveredFolderID() == m_node.id())
        m_model.setHoveredFolderID(std::nullopt);
    else
        m_model.setHoveredFolderID(m_node.id());
}

void BookmarkChip::startDrag()
{
    auto* drag = new QDrag(this);
    drag->setMimeData(DeckNodeReference::mimeData(m_node.id()));
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void BookmarkChip::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_node.isItem())
        showItemMenu(event->globalPos());
    else
        showGroupMenu(event->globalPos());
}

void BookmarkChip::showItemMenu(const QPoint& globalPosition)
{
    BookmarkItem* item = m_node.asItem();
    DeckViewModel& model = m_model;
    // The menu runs its own loop: the handlers may delete this chip (a remove rebuilds the bar)
    // and find the item gone, so they capture no `this` and hold the item weakly.
    const QPointer<BookmarkItem> target = item;
    const QUuid id = m_node.id();
    InstantListMenu::Options options;
    options.header = {
        InstantListHeaderEntry::action(L10n::text("tessaplume.menu.open"),
                                       [&model, target] {
                                           if (target)
                                               model.openInActivePanel(*target);
                                       }),
        InstantListHeaderEntry::action(L10n::text("tessaplume.menu.rename"),
                                       [&model, id] { model.setRenamingNodeID(id); }),
        InstantListHeaderEntry::action(L10n::text("tessaplume.menu.remove"),
                                       [&model, target] {
                                           if (target)
                                               model.remove(BookmarkNode::item(target));
                                       }),
    };
    if (auto menu = InstantListMenu::make(*item, model.weakReference(), std::move(options)))
        menu->run(globalPosition);
}

void BookmarkChip::showGroupMenu(const QPoint& globalPosition)
{
    BookmarkFolder* group = m_node.asFolder();
    const BookmarkNode node = m_node;
    DeckViewModel& model = m_model;
    QPointer<BookmarkChip> self = this;
    QMenu menu;
    menu.addAction(L10n::text("tessaplume.menu.rename"), [self] {
        if (self)
            self->editGroup();
    });
    menu.addAction(L10n::text("tessaplume.menu.add_subitem"),
                   [&model, group] { model.showAddPanel(group); });
    menu.addSeparator();
    menu.addAction(L10n::text("tessaplume.menu.remove"), [&model, node] { model.remove(node); });
    menu.exec(globalPosition);
}

void BookmarkChip::editGroup()
{
    auto* sheet = new FolderEditSheet(*m_node.asFolder(), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BookmarkChip::syncRenameField()
{
    const bool renaming =
        !m_hiddenAsGone && m_node.isItem() && m_model.renamingNodeID() == m_nodeID;
    if (renaming == (m_renameField != nullptr))
        return;
    if (!renaming) {
        m_renameField->deleteLater();
        m_renameField = nullptr;
    } else {
        const BookmarkNode node = m_node;
        DeckViewModel& model = m_model;
        auto draft = std::make_shared<QString>(m_node.name());
        RenameTextField::Callbacks callbacks;
        callbacks.onTextChanged = [draft](const QString& text) { *draft = text; };
        // Ending the edit rebuilds this chip: the callbacks hold no `this`.
        callbacks.onCommit = [&model, node, draft] { model.finishRename(node, *draft); };
        callbacks.onCancel = [&model] { model.setRenamingNodeID(std::nullopt); };
        m_renameField = new RenameTextField(m_node.name(), false, std::move(callbacks), this);
        m_renameField->setFixedWidth(kRenameFieldWidth);
        m_renameField->show();
    }
    updateGeometry();
    update();
}

void BookmarkChip::syncPopover()
{
    const bool open = !m_hiddenAsGone && m_node.isFolder() && m_model.hoveredFolderID() == m_nodeID;
    if (open && !m_popover && isVisible()) {
        m_popover =
            new FolderGroupPopover(*m_node.asFolder(), m_depth, kPopoverMaxDepth, m_model, this);
        const QUuid id = m_node.id();
        DeckViewModel& model = m_model;
        connect(m_popover, &FolderGroupPopover::dismissed, &model, [&model, id] {
            if (model.hoveredFolderID() == id)
                model.setHoveredFolderID(std::nullopt);
        });
        connect(m_popover, &FolderGroupPopover::hoverChanged, this,
                &BookmarkChip::popoverHoverChanged);
        m_popover->popup(mapToGlobal(QPoint(0, height())));
    } else if (!open && m_popover) {
        m_popover->close();
        m_popover = nullptr;
    }
}

void BookmarkChip::pointerEntered()
{
    if (!m_node.isFolder() || !isHoverMode())
        return;
    m_hoverCloseTimer.stop();
    if (m_model.hoveredFolderID() != m_node.id())
        m_model.setHoveredFolderID(m_node.id());
}

void BookmarkChip::pointerLeft()
{
    if (!m_node.isFolder() || !isHoverMode())
        return;
    m_hoverOpenTimer.stop();
    scheduleHoverClose();
}

void BookmarkChip::popoverHoverChanged(bool inside)
{
    if (!isHoverMode())
        return;
    if (inside)
        m_hoverCloseTimer.stop();
    else
        scheduleHoverClose();
}

void BookmarkChip::scheduleHoverOpen(int delayMs)
{
    m_hoverOpenTimer.start(delayMs);
}

void BookmarkChip::scheduleHoverClose()
{
    m_hoverCloseTimer.start();
}

void BookmarkChip::enterEvent(QEnterEvent* event)
{
    pointerEntered();
    QWidget::enterEvent(event);
}

void BookmarkChip::leaveEvent(QEvent* event)
{
    pointerLeft();
    QWidget::leaveEvent(event);
}

void BookmarkChip::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = DeckDropActions::action(*event);
    if (!m_node.isFolder() || action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
    m_hoverCloseTimer.stop();
    scheduleHoverOpen(m_hoverOpenTimer.interval());
}

void BookmarkChip::dragLeaveEvent(QDragLeaveEvent*)
{
    m_hoverOpenTimer.stop();
}

void BookmarkChip::dropEvent(QDropEvent* event)
{
    m_hoverOpenTimer.stop();
    const Qt::DropAction action = DeckDropActions::action(*event);
    const auto urls = DeckDropActions::dropped(*event);
    if (urls.isEmpty())
        return event->ignore();
    event->setDropAction(action);
    event->accept();
    // The drop may rebuild the bar and delete this chip: work on locals from here on.
    BookmarkFolder* group = m_node.asFolder();
    DeckViewModel& model = m_model;
    QTimer::singleShot(0, &model, [&model, group = QPointer<BookmarkFolder>(group), urls] {
        if (group)
            DeckDropActions::dropOnGroupChip(model, *group, urls);
    });
}

void BookmarkChip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A chip made while its group's popover is meant to be open shows it once on screen.
    syncPopover();
}

void BookmarkChip::hideEvent(QHideEvent* event)
{
    m_hoverOpenTimer.stop();
    m_hoverCloseTimer.stop();
    QWidget::hideEvent(event);
}
