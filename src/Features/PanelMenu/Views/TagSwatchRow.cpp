#include "Features/PanelMenu/Views/TagSwatchRow.h"

#include "Features/PanelMenu/ViewModels/ContextMenuModel.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double dot = 13;
constexpr double hoverDot = 16;
constexpr double gap = 9;
constexpr double leftInset = 21;
constexpr double vPad = 5;
constexpr double pitch = dot + gap;

double centreOf(int index)
{
    return leftInset + dot / 2 + pitch * index;
}

const std::array<QColor, 7>& dotColors()
{
    static const std::array<QColor, 7> colors{
        QColor(0xff, 0x3b, 0x30), QColor(0xff, 0x95, 0x00), QColor(0xff, 0xcc, 0x00),
        QColor(0x34, 0xc7, 0x59), QColor(0x00, 0x7a, 0xff), QColor(0xaf, 0x52, 0xde),
        QColor(0x8e, 0x8e, 0x93)};
    return colors;
}

} // namespace

TagSwatchRow::TagSwatchRow(const std::array<bool, 7>& carriedByAll,
                           std::function<void(const QString&)> toggle, QWidget* parent)
    : QWidget(parent)
    , m_carriedByAll(carriedByAll)
    , m_toggle(std::move(toggle))
{
    setMouseTracking(true);
    setFixedHeight(int(hoverDot + 2 * vPad));
    setMinimumWidth(sizeHint().width());
}

QSize TagSwatchRow::sizeHint() const
{
    return {int(7 * dot + leftInset + 6 * gap + leftInset), int(hoverDot + 2 * vPad)};
}

std::optional<int> TagSwatchRow::dotAt(double x)
{
    for (int i = 0; i < 7; ++i) {
        if (std::abs(x - centreOf(i)) <= pitch / 2)
            return i;
    }
    return std::nullopt;
}

void TagSwatchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 7; ++i) {
        const double d = m_hoverIndex == i ? hoverDot : dot;
        const QRectF square(centreOf(i) - d / 2, height() / 2.0 - d / 2, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColors()[std::size_t(i)]);
        painter.drawEllipse(square);
        if (!m_carriedByAll[std::size_t(i)])
            continue;
        QPainterPath check;
        check.moveTo(square.left() + 0.26 * d, square.top() + 0.48 * d);
        check.lineTo(square.left() + 0.43 * d, square.top() + 0.67 * d);
        check.lineTo(square.left() + 0.74 * d, square.top() + 0.32 * d);
        painter.setPen(QPen(Qt::white, 0.14 * d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
}

void TagSwatchRow::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> hit = dotAt(event->position().x());
    if (hit != m_hoverIndex) {
        m_hoverIndex = hit;
        update();
    }
}

void TagSwatchRow::leaveEvent(QEvent*)
{
    if (m_hoverIndex) {
        m_hoverIndex.reset();
        update();
    }
}

void TagSwatchRow::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> hit = dotAt(event->position().x());
    if (!hit)
        return;
    const auto toggle = m_toggle;
    const QString name = ContextMenuModel::tagRowNames()[std::size_t(*hit)];
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(ancestor)) {
            menu->close();
            break;
        }
    }
    if (toggle)
        toggle(name);
}
