#include "Features/ColumnBrowser/Views/ColumnPane.h"

#include "Common/UI/AppFont.h"
#include "Common/UI/ColorHex.h"
#include "Common/UI/FileIcon.h"
#include "Common/UI/RenameTextField.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TagDotsView.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"
#include "Features/ColumnBrowser/ViewModels/ColumnStrip.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FolderDropTarget.h"
#include "Features/FileList/Views/ItemDrag.h"
#include "Features/FileList/Views/ItemViewKeys.h"
#include "Features/PanelMenu/Views/PanelMenuPerformer.h"
#include "Features/PathBar/ViewModels/SpringLoadController.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRowPadding = 8;
constexpr double kSpacing = 4;
constexpr int kMarqueeMinimumDistance = 6;

} // namespace

ColumnPane::ColumnPane(ColumnStrip& strip, const QUuid& columnID, PanelID panel,
                       NavigationCoordinator& coordinator, UserDefaults& defaults, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_strip(&strip)
    , m_columnID(columnID)
    , m_panel(panel)
    , m_coordinator(coordinator)
    , m_defaults(defaults)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_controller = new ColumnPaneController(strip, columnID, panel,
                                            std::make_shared<FileSystemRepository>(), this);
    m_springLoad = new SpringLoadController(std::chrono::milliseconds(500), this);

    FileListViewModel& model = m_controller->model();
    const auto repaint = [this] {
        updateScrollBars();
        updateRenameField();
        viewport()->update();
    };
    connect(&model, &FileListViewModel::displayItemsChanged, this, repaint);
    connect(&model, &FileListViewModel::selectedItemIDsChanged, this, repaint);
    connect(&model, &FileListViewModel::renamingItemIDChanged, this, repaint);
    connect(&model, &FileListViewModel::renameDraftChanged, this, &ColumnPane::updateRenameField);
    connect(&model, &FileListViewModel::revealItemRequestChanged, this, [this] {
        if (const auto& request = m_controller->model().revealItemRequest())
            scrollRowTo(request->url, true);
    });
    connect(m_controller, &ColumnPaneController::scrollTargetRequested, this,
            [this](const QUrl& url) { scrollRowTo(url, false); });
    connect(m_controller, &ColumnPaneController::marqueeBandChanged, viewport(),
            qOverload<>(&QWidget::update));
    connect(&strip, &ColumnStrip::columnsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&defaults, &UserDefaults::changed, this, [this, repaint](const QString& key) {
        if (key == Setting::filePanelFontSize.key || key == Setting::appFontFamily.key
            || key == Setting::filePanelBackgroundColor.key)
            repaint();
    });
    m_controller->load();
}

ColumnPane::~ColumnPane() = default;

double ColumnPane::fontSize() const
{
    return UserSetting::number(Setting::filePanelFontSize, m_defaults);
}

double ColumnPane::rowHeight() const
{
    return ColumnPaneController::rowHeight(fontSize());
}

const QList<FileItem>& ColumnPane::items() const
{
    return m_controller->model().displayItems();
}

QRect ColumnPane::rowViewportRect(int row) const
{
    const double top =
        ColumnPaneController::kTopPadding + row * rowHeight() - verticalScrollBar()->value();
    return QRectF(0, top, viewport()->width(), rowHeight()).toAlignedRect();
}

std::optional<int> ColumnPane::rowAt(QPoint viewportPoint) const
{
    const double y =
        viewportPoint.y() + verticalScrollBar()->value() - ColumnPaneController::kTopPadding;
    if (y < 0)
        return std::nullopt;
    const int row = int(y / rowHeight());
    if (row >= items().size())
        return std::nullopt;
    return row;
}

void ColumnPane::updateScrollBars()
{
    const double content = 2 * ColumnPaneController::kTopPadding + items().size() * rowHeight();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(int(rowHeight()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
}

void ColumnPane::scrollRowTo(const QUrl& url, bool toTop)
{
    const std::optional<int> row = m_controller->positions().indexOf(url);
    if (!row)
        return;
    const double top = ColumnPaneController::kTopPadding + *row * rowHeight();
    const double target = toTop ? top : top + rowHeight() / 2 - viewport()->height() / 2.0;
    verticalScrollBar()->setValue(int(std::lround(target)));
}

void ColumnPane::updateRenameField()
{
    FileListViewModel& model = m_controller->model();
    std::optional<int> row;
    if (const auto& id = model.renamingItemID())
        row = m_controller->positions().indexOf(*id);
    if (!row) {
        if (m_renameField) {
            // The keyboard comes back here rather than to whatever follows the field.
            if (m_renameField->hasFocus())
                setFocus(Qt::OtherFocusReason);
            m_renameField->deleteLater();
        }
        m_renameField = nullptr;
        m_renameURL.reset();
        return;
    }
    const FileItem& item = items().at(*row);
    if (!m_renameField || m_renameURL != item.url()) {
        if (m_renameField)
            m_renameField->deleteLater();
        QPointer<FileListViewModel> weak = &model;
        RenameTextField::Callbacks callbacks;
        callbacks.onTextChanged = [weak](const QString& text) {
            if (weak)
                weak->setRenameDraft(text);
        };
        callbacks.onCommit = [weak] {
            if (weak)
                QTimer::singleShot(0, weak, [weak] { weak->commitRename(); });
        };
        callbacks.onCancel = [weak] {
            if (!weak)
                return;
            weak->setRenamingItemID(std::nullopt);
            weak->setRenameDraft(QString());
        };
        m_renameField = new RenameTextField(model.renameDraft(), !item.isDirectory,
                                            std::move(callbacks), viewport());
        m_renameURL = item.url();
    } else {
        m_renameField->setBoundText(model.renameDraft());
    }
    m_renameField->setFont(AppFont::font(UserSetting::text(Setting::appFontFamily, m_defaults),
                                         fontSize(), QFont::Normal));
    const QRect rect = rowViewportRect(*row);
    const int left = int(kRowPadding + 16 + kSpacing);
    const int height = int(fontSize() + 4);
    m_renameField->setGeometry(left, rect.center().y() - height / 2,
                               rect.width() - left - int(kRowPadding), height);
    m_renameField->show();
}

void ColumnPane::paintRow(QPainter& painter, const QRect& rect, const FileItem& item, bool selected,
                          bool renaming) const
{
    const bool active = m_controller->isActiveColumn();
    if (renaming || selected) {
        QColor fill = palette().color(QPalette::Active, QPalette::Highlight);
        if (!renaming && !active)
            fill = palette().color(QPalette::Inactive, QPalette::Highlight).lighter(125);
        painter.fillRect(rect, fill);
    }
    const QString family = UserSetting::text(Setting::appFontFamily, m_defaults);
    const QFont font = AppFont::font(family, fontSize(), QFont::Normal);
    const std::optional<QColor> configured =
        ColorHex::colorFromHex(UserSetting::text(Setting::filePanelForegroundColor, m_defaults));
    const QColor text = configured.value_or(
        palette().color(selected && active ? QPalette::HighlightedText : QPalette::Text));
    double x = rect.left() + kRowPadding;
    const double right = rect.right() - kRowPadding;
    const double centerY = rect.center().y() + 0.5;
    FileIcon::icon(item).paint(&painter, QRect(int(x), int(centerY - 8), 16, 16));
    x += 16 + kSpacing;

    // Trailing elements first, so the name gets what is left.
    double trailing = right;
    if (item.isDirectory) {
        QColor chevron = text;
        chevron.setAlphaF(selected ? (active ? 0.8 : 0.6) : 0.35);
        if (selected && active)
            chevron = QColor(255, 255, 255, int(0.8 * 255));
        QFont small = font;
        small.setPointSizeF(std::max(8.0, fontSize() - 2));
        painter.setFont(small);
        painter.setPen(chevron);
        const double width = QFontMetricsF(small).horizontalAdvance(QStringLiteral("›"));
        trailing -= width;
        painter.drawText(QRectF(trailing, rect.top(), width, rect.height()), Qt::AlignCenter,
                         QStringLiteral("›"));
        trailing -= kSpacing;
    }
    const QList<int> colours = item.coloredTagIndices();
    if (!colours.isEmpty()) {
        const double width = TagDotsView::width(colours, 10, font);
        trailing -= width;
        TagDotsView::paint(painter, trailing, centerY, colours, 10, palette());
        trailing -= kSpacing;
    }
    if (const std::optional<QRectF> badge = cloudBadgeRect(rect, item)) {
        SymbolIcon::icon(QStringLiteral("icloud.and.arrow.down"))
            .paint(&painter, badge->toAlignedRect());
        trailing = badge->left() - kSpacing;
    }
    if (renaming)
        return; // the rename field stands where the name is
    painter.setFont(font);
    painter.setPen(text);
    const QFontMetricsF metrics(font);
    const QString name =
        metrics.elidedText(item.displayName(), Qt::ElideMiddle, std::max(0.0, trailing - x - kSpacing));
    painter.drawText(QRectF(x, rect.top(), trailing - x, rect.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
}

std::optional<QRectF> ColumnPane::cloudBadgeRect(const QRect& rect, const FileItem& item) const
{
    if (!item.isCloudOnly())
        return std::nullopt;
    const QFont font = AppFont::font(UserSetting::text(Setting::appFontFamily, m_defaults),
                                     fontSize(), QFont::Normal);
    double trailing = rect.right() - kRowPadding;
    if (item.isDirectory) {
        QFont small = font;
        small.setPointSizeF(std::max(8.0, fontSize() - 2));
        trailing -= QFontMetricsF(small).horizontalAdvance(QStringLiteral("›")) + kSpacing;
    }
    if (const QList<int> colours = item.coloredTagIndices(); !colours.isEmpty())
        trailing -= TagDotsView::width(colours, 10, font) + kSpacing;
    const double size = QFontMetricsF(font).height();
    return QRectF(trailing - size, rect.center().y() + 0.5 - size / 2, size, size);
}

void ColumnPane::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const std::optional<QColor> background =
        ColorHex::colorFromHex(UserSetting::text(Setting::filePanelBackgroundColor, m_defaults));
    painter.fillRect(event->rect(), background.value_or(palette().color(QPalette::Base)));
    const FileListViewModel& model = m_controller->model();
    const QList<FileItem>& list = items();
    const double offset = verticalScrollBar()->value();
    const int first = std::max(
        0, int((event->rect().top() + offset - ColumnPaneController::kTopPadding) / rowHeight()));
    for (int i = first; i < list.size(); ++i) {
        const QRect rect = rowViewportRect(i);
        if (rect.top() > event->rect().bottom())
            break;
        const FileItem& item = list.at(i);
        const QUrl url = item.url();
        paintRow(painter, rect, item, model.isSelected(item),
                 model.renamingItemID() == url);
        if (m_dropRow == i) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(1, 1, -1, -1));
        }
    }
    if (const auto& band = m_controller->marqueeBand()) {
        QColor accent = palette().color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlphaF(0.18);
        accent.setAlphaF(0.55);
        painter.setPen(QPen(accent, 1));
        painter.setBrush(fill);
        painter.drawRect(band->translated(0, -offset));
    }
}

void ColumnPane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateRenameField();
}

void ColumnPane::scrollContentsBy(int, int)
{
    viewport()->update();
    if (m_renameField)
        updateRenameField();
}

void ColumnPane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    m_pressPoint = QPointF(point.x(), point.y() + verticalScrollBar()->value());
    m_pressedRow = rowAt(point);
    const auto& renaming = m_controller->model().renamingItemID();
    if (m_pressedRow && renaming && items().at(*m_pressedRow).url() == *renaming)
        m_pressedRow.reset(); // the row being renamed takes no clicks
    m_marqueeDragging = false;
}

void ColumnPane::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    const QPointF content(point.x(), point.y() + verticalScrollBar()->value());
    const double distance =
        std::hypot(content.x() - m_pressPoint.x(), content.y() - m_pressPoint.y());
    if (m_pressedRow) {
        if (distance >= QApplication::startDragDistance()) {
            const FileItem item = items().at(*m_pressedRow);
            m_pressedRow.reset();
            startDrag(item);
        }
        return;
    }
    if (m_marqueeDragging || distance >= kMarqueeMinimumDistance) {
        m_marqueeDragging = true;
        m_controller->updateMarquee(m_pressPoint, content, fontSize());
    }
}

void ColumnPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_marqueeDragging) {
        m_marqueeDragging = false;
        m_controller->endMarquee();
        return;
    }
    if (m_pressedRow && *m_pressedRow < items().size()) {
        const FileItem item = items().at(*m_pressedRow);
        const QRect rect = rowViewportRect(*m_pressedRow);
        m_pressedRow.reset();
        // The badge of an item not downloaded asks for the download; a refusal is ignored.
        if (const auto badge = cloudBadgeRect(rect, item);
            badge && badge->contains(event->position())) {
            m_controller->model().downloadCloudItem(item);
            return;
        }
        m_controller->handleRowClick(item, QApplication::keyboardModifiers());
        return;
    }
    // A click on empty space gives the column focus and changes nothing else.
    if (m_strip)
        m_strip->setFocusedColumnID(m_columnID);
}

void ColumnPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> row = rowAt(event->position().toPoint());
    if (!row)
        return;
    const FileItem item = items().at(*row);
    if (m_controller->model().renamingItemID() == item.url())
        return;
    m_controller->handleRowClick(item, QApplication::keyboardModifiers());
    emit openRequested(item.url());
}

void ColumnPane::contextMenuEvent(QContextMenuEvent* event)
{
    const std::optional<int> row = rowAt(event->pos());
    const bool onRow = row && m_controller->model().renamingItemID() != items().at(*row).url();
    // A row's menu acts on that row alone; the background's on this column's folder.
    MenuSelection selection;
    if (onRow)
        selection = {items(), {{*row, *row}}, {items().at(*row).url()}};
    QMenu* menu =
        PanelMenuPerformer::menu(MenuContext::Presentation::column, std::move(selection),
                                 m_controller->model(), m_coordinator, m_panel, m_defaults, this);
    menu->popup(event->globalPos());
}

void ColumnPane::keyPressEvent(QKeyEvent* event)
{
    // The arrow keys walk rows and columns; other keys go on to the window's commands.
    if (ItemViewKeys::read(*event).isArrow()
        && m_controller->handleArrowKey(event->key(), event->modifiers()))
        return;
    event->ignore();
}

void ColumnPane::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_strip)
        m_strip->setFocusedColumnID(m_columnID);
}

void ColumnPane::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Switching windows or opening a menu keeps the column's focus; moving it elsewhere ends it.
    const bool keeps = event->reason() == Qt::ActiveWindowFocusReason
                       || event->reason() == Qt::PopupFocusReason
                       || (m_renameField && m_renameField->hasFocus());
    if (!keeps && m_strip && m_strip->focusedColumnID() == m_columnID)
        m_strip->setFocusedColumnID(std::nullopt);
}

void ColumnPane::startDrag(const FileItem& item)
{
    // The selection travels whole when the dragged row is part of it, else the row alone.
    const FileListViewModel& model = m_controller->model();
    QList<QUrl> urls;
    if (model.selectionCount() > 1 && model.isSelected(item))
        urls = model.selectedURLs();
    if (urls.size() < 2)
        urls = {item.url()};
    ItemDrag::start(
        this, urls,
        SymbolIcon::icon(item.isDirectory ? QStringLiteral("folder") : QStringLiteral("doc"))
            .pixmap(24, 24));
}

std::optional<QUrl> ColumnPane::rowDropFolder(QPoint viewportPoint) const
{
    const std::optional<int> row = rowAt(viewportPoint);
    if (!row)
        return std::nullopt;
    const FileItem& item = items().at(*row);
    if (m_controller->model().renamingItemID() == item.url())
        return std::nullopt;
    return FolderDropTarget::dropFolder(item);
}

DropDecision ColumnPane::trackDrag(QDragMoveEvent& event)
{
    const QPoint point = event.position().toPoint();
    const std::optional<QUrl> folder = rowDropFolder(point);
    const ColumnState* column = m_strip ? m_strip->column(m_columnID) : nullptr;
    const QUrl directory = column ? column->directory : QUrl();
    const DropDecision decision = DropController::decide(DropController::request(
        event, DropRequest::Target::localFolder, folder.value_or(directory)));
    const std::optional<int> row = folder && decision.accepted() ? rowAt(point) : std::nullopt;
    if (m_dropRow != row) {
        m_dropRow = row;
        viewport()->update();
    }
    QPointer<ColumnPaneController> controller = m_controller;
    m_springLoad->hover(row ? folder : std::nullopt, directory, [controller](const QUrl& url) {
        if (!controller)
            return;
        if (const auto item = controller->model().item(url))
            controller->select(*item);
    });
    return decision;
}

void ColumnPane::dragEnterEvent(QDragEnterEvent* event)
{
    const ColumnState* column = m_strip ? m_strip->column(m_columnID) : nullptr;
    if (!column
        || !DropController::carriesUsable(DropController::request(
            *event, DropRequest::Target::localFolder, column->directory))) {
        event->ignore();
        return;
    }
    DropController::answerEntry(*event, trackDrag(*event));
}

void ColumnPane::dragMoveEvent(QDragMoveEvent* event)
{
    DropController::answerMove(*event, trackDrag(*event));
}

void ColumnPane::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropRow.reset();
    viewport()->update();
    m_springLoad->leaveFolder();
    m_springLoad->setSuppressedUntilLeave(false);
    QAbstractScrollArea::dragLeaveEvent(event);
}

void ColumnPane::dropEvent(QDropEvent* event)
{
    m_dropRow.reset();
    viewport()->update();
    const std::optional<QUrl> folder = rowDropFolder(event->position().toPoint());
    m_springLoad->leaveFolder();
    m_springLoad->setSuppressedUntilLeave(false);
    const ColumnState* column = m_strip ? m_strip->column(m_columnID) : nullptr;
    if (!column) {
        event->ignore();
        return;
    }
    QPointer<ColumnPaneController> controller = m_controller;
    const auto accept = [controller](const QList<QUrl>& urls, const QUrl& destination,
                                     FileDropAction action) {
        if (controller)
            controller->model().acceptDrop(urls, destination, action);
    };
    const DropDecision done = DropController::perform(
        DropController::request(*event, DropRequest::Target::localFolder,
                                folder.value_or(column->directory)),
        event->mimeData(), {accept, {}, {}, [controller](const QString& message) {
                                if (controller)
                                    controller->model().setErrorMessage(message);
                            }});
    if (!done.accepted()) {
        event->ignore();
        return;
    }
    event->setDropAction(done.action);
    event->accept();
    m_coordinator.setActivePanel(m_panel);
}
