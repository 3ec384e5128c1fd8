/*
 * Paints a tab chip by hand and turns raw mouse, menu and drag events into signals. setState
 * stores the state and look that later sizing, painting and hit testing read, so it has to run
 * before those give useful results. Painting and hit testing share the same rectangle helpers and
 * close-button predicates, which keeps the click area under the drawn cross. A left press records
 * a position; the next move may turn it into a drag, or the release into a click. Whichever comes
 * first clears it, so one press never yields both.
 */
#include "Features/Tabs/Views/TabChip.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHorizontalInset = 10;
constexpr int kVerticalInset = 5;
constexpr int kGap = 6;
constexpr int kSymbolSize = 11;
constexpr int kSearchSymbolSize = 10;
constexpr double kCornerRadius = 12;

// Scales the alpha the colour already has rather than replacing it: a foreground at 0.5 passed
// with 0.55 ends at 0.275.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// Draws with the painter's current pen and brush, so the caller sets both first. In an 11-point
// box the drive spans 1 to 5.95 from the top and the base line lies at 10.
void drawRemoteSymbol(QPainter& painter, const QRectF& box)
{
    const QRectF drive(box.left(), box.top() + 1, box.width(), box.height() * 0.45);
    painter.drawRoundedRect(drive, 1.5, 1.5);
    const double lineY = box.bottom() - 1;
    painter.drawLine(QPointF(box.center().x(), drive.bottom()), QPointF(box.center().x(), lineY));
    painter.drawLine(QPointF(box.left(), lineY), QPointF(box.right(), lineY));
}

void drawSearchSymbol(QPainter& painter, const QRectF& box)
{
    // In a 10-point box the lens is 6.5 wide and the handle starts at 5.525 on both axes, about
    // where the circle crosses its diagonal.
    const double lens = box.width() * 0.65;
    painter.drawEllipse(QRectF(box.left(), box.top(), lens, lens));
    painter.drawLine(QPointF(box.left() + lens * 0.85, box.top() + lens * 0.85), box.bottomRight());
}

} // namespace

TabChip::TabChip(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    // Moves now arrive with no button held too, which is why mouseMoveEvent checks the buttons
    // itself.
    setMouseTracking(true);
}

void TabChip::setState(const TabChipState& state, const Look& look)
{
    m_state = state;
    m_look = look;
    // A fixed width sets both limits, so the other branch has to restore both or an earlier fixed
    // width would stay in force.
    if (state.width > 0) {
        setFixedWidth(qRound(state.width));
    } else {
        setMinimumWidth(kMinimumWidth);
        setMaximumWidth(kMaximumWidth);
    }
    const QFontMetrics metrics(look.titleFont);
    // The close button sets a lower bound: a 14-point title line gives max(14, 16) + 10 = 26.
    setFixedHeight(std::max(metrics.height(), kCloseSize) + 2 * kVerticalInset);
    setToolTip(state.tab ? FileNameBytes::displayed(state.tab->history().current.path())
                         : QString());
    updateGeometry();
    update();
}

QSize TabChip::sizeHint() const
{
    // The height comes from setState, whose setFixedHeight also sets the minimum height; before
    // the first call it is 0.
    const int width = m_state.width > 0 ? qRound(m_state.width) : kIdealWidth;
    return {width, minimumHeight()};
}

bool TabChip::offersCloseButton() const
{
    if (!m_state.canClose)
        return false;
    if (m_state.isActive)
        return true;
    // A button shown over most of a short chip would take the click meant to show the tab.
    const int title = QFontMetrics(m_look.titleFont)
                          .horizontalAdvance(m_state.tab ? m_state.tab->displayName() : QString());
    // A 90-point chip without symbols has 70 points of content, and 70 - 16 - 6 = 48 covers the
    // required 40. At 80 points only 38 remain, enough for a title 30 wide but not for one of 100.
    return titleAndCloseRect().width() - kCloseSize - kGap
           >= std::min(title, kTitleRoomBesideClose);
}

bool TabChip::showsCloseButton() const
{
    return offersCloseButton() && (m_hovering || m_state.isActive);
}

bool TabChip::reservesCloseSpace() const
{
    // A wide chip gives up the space even when its tab cannot close; a compact chip does so only
    // if hovering would bring up the button.
    return !showsCloseButton() && (!m_state.compact || offersCloseButton());
}

QRect TabChip::contentRect() const
{
    return rect().adjusted(kHorizontalInset, kVerticalInset, -kHorizontalInset, -kVerticalInset);
}

// Takes the same steps past the symbols as paintEvent, and the two must change together. A remote
// tab that is searching loses 17 + 16 = 33 points on the left.
QRect TabChip::titleAndCloseRect() const
{
    QRect content = contentRect();
    if (m_state.tab && m_state.tab->isRemote())
        content.setLeft(content.left() + kSymbolSize + kGap);
    if (m_state.tab && TabBarViewModel::isSearching(*m_state.tab))
        content.setLeft(content.left() + kSearchSymbolSize + kGap);
    return content;
}

QRect TabChip::closeButtonRect() const
{
    // QRect::right() is the last column inside the rectangle, hence the + 1. In a 180 by 26 chip
    // the content ends at column 169, so the button covers columns 154 to 169 and starts at row 5.
    const QRect content = contentRect();
    return {content.right() - kCloseSize + 1, content.center().y() - kCloseSize / 2 + 1, kCloseSize,
            kCloseSize};
}

Qt::TextElideMode TabChip::titleElideMode() const
{
    return m_state.compact ? Qt::ElideRight : Qt::ElideMiddle;
}

QColor TabChip::primary() const
{
    return m_look.foreground.value_or(palette().color(QPalette::WindowText));
}

void TabChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset centres the 1-point outline on the edge pixels, so it is neither
    // blurred nor cut off.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor primaryColor = primary();
    const QColor secondaryColor = withAlpha(primaryColor, 0.55);

    if (m_state.isActive) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(palette().color(QPalette::Base), 0.3));
        painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
    } else if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(primaryColor, 0.06));
        painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
    }

    // This rectangle is used up from both ends, by the close area on the right and each symbol on
    // the left; the title gets what is left.
    QRect content = contentRect();
    const int middle = content.center().y();
    // Taking the space in both cases keeps the title still when hovering brings up the button.
    if (showsCloseButton() || reservesCloseSpace())
        content.setRight(content.right() - kCloseSize - kGap);

    painter.setBrush(Qt::NoBrush);
    if (m_state.tab && m_state.tab->isRemote()) {
        painter.setPen(QPen(m_state.isActive ? primaryColor : secondaryColor, 1.2));
        drawRemoteSymbol(
            painter, QRectF(content.left(), middle - kSymbolSize / 2.0, kSymbolSize, kSymbolSize));
        content.setLeft(content.left() + kSymbolSize + kGap);
    }
    if (m_state.tab && TabBarViewModel::isSearching(*m_state.tab)) {
        painter.setPen(QPen(secondaryColor, 1.2));
        drawSearchSymbol(painter, QRectF(content.left(), middle - kSearchSymbolSize / 2.0,
                                         kSearchSymbolSize, kSearchSymbolSize));
        content.setLeft(content.left() + kSearchSymbolSize + kGap);
    }

    painter.setFont(m_look.titleFont);
    painter.setPen(m_state.isActive ? primaryColor : secondaryColor);
    const QString title = m_state.tab ? m_state.tab->displayName() : QString();
    const QString shown =
        QFontMetrics(m_look.titleFont).elidedText(title, titleElideMode(), content.width());
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    if (showsCloseButton()) {
        const QRectF button = closeButtonRect();
        painter.setPen(Qt::NoPen);
        // An active chip that is not hovered shows the cross without its disc.
        painter.setBrush(withAlpha(secondaryColor, m_hovering ? 0.18 : 0));
        painter.drawEllipse(button);
        painter.setPen(QPen(secondaryColor, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = button.adjusted(5, 5, -5, -5);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }

    // Without this reset the outline call would fill the whole chip with the close button's brush,
    // over the title.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_state.isActive ? withAlpha(primaryColor, m_look.outlineOpacity)
                                         : QColor(Qt::transparent),
                        1));
    painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
}

void TabChip::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void TabChip::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void TabChip::mousePressEvent(QMouseEvent* event)
{
    // Other buttons stop here too: the bar behind would make its panel active, which the chip's
    // context menu must not do.
    event->accept();
    // Set for each press, so pressing another button cancels a pending middle click.
    m_middlePressed = event->button() == Qt::MiddleButton;
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPosition = event->position().toPoint();
    m_pressOnClose = showsCloseButton() && closeButtonRect().contains(*m_pressPosition);
}

void TabChip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPosition || m_pressOnClose || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both axes: with a threshold of 10, moving 6 across and 4 down
    // starts a drag.
    if ((event->position().toPoint() - *m_pressPosition).manhattanLength()
        < QApplication::startDragDistance())
        return;
    // Cleared before exec, which runs until the drop, so that a later release does not also select
    // the tab.
    m_pressPosition.reset();
    auto* drag = new QDrag(this);
    drag->setMimeData(m_payload.toMimeData());
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction);
}

void TabChip::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle click closes the tab, as in the desktop's other tab bars.
    if (event->button() == Qt::MiddleButton) {
        const bool clicked = m_middlePressed && rect().contains(event->position().toPoint());
        m_middlePressed = false;
        if (clicked && m_state.canClose)
            emit middleClicked();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_pressPosition)
        return;
    // Closing needs both press and release on the button. A press there that is released elsewhere
    // does nothing, not even select.
    const bool onClose = m_pressOnClose && closeButtonRect().contains(event->position().toPoint());
    const bool wasOnClose = m_pressOnClose;
    // The press is forgotten before a signal goes out, since its receiver may rebuild the bar.
    m_pressPosition.reset();
    m_pressOnClose = false;
    if (onClose)
        emit closeRequested();
    else if (!wasOnClose && rect().contains(event->position().toPoint()))
        emit selectRequested();
}

void TabChip::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* close = menu.addAction(L10n::text("tab.menu.close"));
    QAction* closeOthers = menu.addAction(L10n::text("tab.menu.close_others"));
    // Reported once the menu is gone: closing tabs rebuilds the bar, which may delete this chip.
    QAction* chosen = menu.exec(event->globalPos());
    // Dismissing the menu returns null, which matches neither action.
    if (chosen == close)
        emit closeFromMenuRequested();
    else if (chosen == closeOthers)
        emit closeOthersRequested();
}

void TabChip::dragEnterEvent(QDragEnterEvent* event)
{
    // The source is null for a drag from another process, and that is how fromDrop learns where
    // the data comes from.
    if (TabDragPayload::fromDrop(event->mimeData(), event->source() != nullptr))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TabChip::dragMoveEvent(QDragMoveEvent* event)
{
    if (TabDragPayload::fromDrop(event->mimeData(), event->source() != nullptr))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TabChip::dropEvent(QDropEvent* event)
{
    // No payload is kept from the enter or move events, so it is read afresh here.
    const auto payload = TabDragPayload::fromDrop(event->mimeData(), event->source() != nullptr);
    if (!payload) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit payloadDropped(*payload);
}
