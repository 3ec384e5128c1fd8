/*
 * Paints one round colour preset and its selection ring. A set colour gives a plain disc; without
 * one, the face and the symbol decide which placeholder is drawn. The button keeps only what it
 * needs to paint: clicks reach its owner through QAbstractButton, and the owner reports the stored
 * choice back through setSelected.
 */
#include "Features/Settings/Views/ColorSwatchButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int discSize = 26;
constexpr int ringOutset = 3;

} // namespace

ColorSwatchButton::ColorSwatchButton(std::optional<QColor> color, Face face, Symbol symbol,
                                     QWidget* parent)
    : QAbstractButton(parent)
    , m_color(std::move(color))
    , m_face(face)
    , m_symbol(symbol)
{
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatchButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize ColorSwatchButton::sizeHint() const
{
    // Gives 26 + 2 * 3 + 2 = 34 a side: the disc, the ring on both sides, and one spare unit at
    // each edge for the smoothed outline.
    return {discSize + 2 * ringOutset + 2, discSize + 2 * ringOutset + 2};
}

void ColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(QPointF(width() - discSize, height() - discSize) / 2.0,
                      QSizeF(discSize, discSize));
    const QPalette& colours = palette();
    if (!isEnabled())
        painter.setOpacity(0.45);

    if (m_color) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_color);
        painter.drawEllipse(disc);
    } else if (m_face == Face::focus) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.color(QPalette::Highlight));
        painter.drawEllipse(disc);
        QColor white(Qt::white);
        white.setAlphaF(0.9);
        painter.setPen(QPen(white, 2, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc.adjusted(7, 7, -7, -7));
    } else {
        QColor secondary = colours.color(QPalette::PlaceholderText);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.color(QPalette::Base));
        painter.drawEllipse(disc);
        QColor ring = secondary;
        ring.setAlphaF(0.4);
        painter.setPen(QPen(ring, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, so that the faint line lies inside the disc's edge.
        painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        if (m_symbol == Symbol::textFormat) {
            QFont font = painter.font();
            font.setPointSizeF(11);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(secondary);
            painter.drawText(disc, Qt::AlignCenter, QStringLiteral("Aa"));
        } else {
            painter.setPen(QPen(secondary, 2, Qt::DotLine));
            painter.drawEllipse(disc.adjusted(7, 7, -7, -7));
        }
    }

    if (m_selected) {
        // Undoes the dimming of a disabled button, so the stored choice stays clearly marked.
        painter.setOpacity(1);
        painter.setPen(QPen(colours.color(QPalette::WindowText), 2));
        painter.setBrush(Qt::NoBrush);
        // The path lies 3 - 1 = 2 outside the disc; the pen of width 2 adds 1 on either side, so
        // the ring covers 1 to 3.
        painter.drawEllipse(
            disc.adjusted(-ringOutset + 1, -ringOutset + 1, ringOutset - 1, ringOutset - 1));
    }
}
