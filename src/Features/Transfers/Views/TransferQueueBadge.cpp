/*
 * Paints a text centred on a filled circle, at a scale that an outside animation can drive.
 * Changing the text resizes the widget, while changing the scale only repaints it, so the
 * animation causes no layout work.
 */
#include "Features/Transfers/Views/TransferQueueBadge.h"

#include "Features/Transfers/ViewModels/TransferQueueBadgeLayout.h"

#include <QPainter>

TransferQueueBadge::TransferQueueBadge(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont badgeFont = font();
    badgeFont.setPointSizeF(9);
    badgeFont.setBold(true);
    setFont(badgeFont);
}

void TransferQueueBadge::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    resize(sizeHint());
    update();
}

void TransferQueueBadge::setScale(double scale)
{
    m_scale = scale;
    update();
}

QSize TransferQueueBadge::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return TransferQueueBadgeLayout::frame(
        QSize(metrics.horizontalAdvance(m_text), metrics.height()));
}

void TransferQueueBadge::paintEvent(QPaintEvent*)
{
    if (m_scale <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale also serves as opacity, capped because an overshooting animation passes values
    // above 1. At 0.5 the badge is half size and half transparent.
    painter.setOpacity(std::min(1.0, m_scale));
    // Taken in floating point: a width of 15 gives 7.5, where the integer centre would be 7 and
    // shift the circle.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    const int diameter = TransferQueueBadgeLayout::circleDiameter(size());
    QRectF circle(0, 0, diameter, diameter);
    circle.moveCenter(centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawEllipse(circle);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
