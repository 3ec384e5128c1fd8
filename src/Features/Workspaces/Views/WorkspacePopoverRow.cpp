/*
 * Lays out one clickable line of labels and reports mouse activity to its owner through signals.
 * Entering and leaving only emit hovered(); the tinted background appears when the owner answers
 * with setHighlighted(), which schedules a repaint. Content is read in the constructor and not
 * stored.
 */
#include "Features/Workspaces/Views/WorkspacePopoverRow.h"

#include "Features/Workspaces/Views/WorkspaceSymbols.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QLabel* secondaryLabel(const QString& text, double pointSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    // Naming a palette role instead of a fixed colour lets the text follow the palette.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

WorkspacePopoverRow::WorkspacePopoverRow(const Content& content, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new QLabel(content.symbol, this))
    , m_title(new QLabel(content.title, this))
{
    setAttribute(Qt::WA_Hover);
    m_symbol->setTextFormat(Qt::PlainText);
    m_symbol->setFixedWidth(13);
    m_symbol->setAlignment(Qt::AlignCenter);
    QFont symbolFont = m_symbol->font();
    symbolFont.setPointSizeF(11);
    symbolFont.setWeight(QFont::DemiBold);
    m_symbol->setFont(symbolFont);
    if (!content.symbolVisible) {
        // Transparent, so that every title starts at the same place.
        QPalette clear = m_symbol->palette();
        clear.setColor(QPalette::WindowText, Qt::transparent);
        m_symbol->setPalette(clear);
    }
    m_title->setTextFormat(Qt::PlainText);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(6);
    layout->addWidget(m_symbol);
    layout->addWidget(m_title);
    // The stretch moves the lock and key hint to the trailing end. It can shrink to nothing beside
    // a long title, and the fixed 4 points then still keep them apart.
    layout->addStretch(1);
    layout->addSpacing(4);
    if (content.showsLock) {
        m_lock = secondaryLabel({}, 9, this);
        m_lock->setPixmap(WorkspaceSymbols::lock(9, palette().color(QPalette::PlaceholderText),
                                                 devicePixelRatioF()));
        layout->addWidget(m_lock);
    }
    if (!content.keyHint.isEmpty()) {
        m_key = secondaryLabel(content.keyHint, 11, this);
        layout->addWidget(m_key);
    }
}

void WorkspacePopoverRow::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void WorkspacePopoverRow::paintEvent(QPaintEvent*)
{
    // Without a highlight nothing is drawn, so the parent's background shows through.
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = palette().color(QPalette::Highlight);
    // Only the opacity is lowered, to 18 percent, so the tint keeps the palette's hue. Child
    // labels are painted after their parent and stay on top of it.
    accent.setAlphaF(0.18f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(shape, accent);
}

void WorkspacePopoverRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit hovered(true);
}

void WorkspacePopoverRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit hovered(false);
}

void WorkspacePopoverRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The click counts on release, and only inside the row. Qt keeps sending mouse events to the
    // pressed widget, so a user can cancel by dragging out: in a row 250 wide, a release at x =
    // 260 emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void WorkspacePopoverRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Screen coordinates let the owner open a menu at this point without mapping it from the row.
    emit contextMenuRequested(event->globalPos());
}
