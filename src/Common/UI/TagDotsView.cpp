#include "Common/UI/TagDotsView.h"

#include "Common/UI/FolderTagTint.h"
#include "Domain/Support/Localization.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr qsizetype maximumDots = 4;

QString overflowText(qsizetype count)
{
    return L10n::format(QStringLiteral("+%lld"), {QString::number(count - maximumDots)});
}

QFont countFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(9);
    return font;
}

double dotsWidth(qsizetype dots, double dotSize)
{
    return dots == 0 ? 0 : dotSize + double(dots - 1) * dotSize * 0.6;
}

} // namespace

TagDotsView::TagDotsView(QList<int> colorIndices, double dotSize, QWidget* parent)
    : QWidget(parent)
    , m_colorIndices(std::move(colorIndices))
    , m_dotSize(dotSize)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize TagDotsView::sizeHint() const
{
    return QSize(qCeil(width(m_colorIndices, m_dotSize, font())), qCeil(m_dotSize));
}

double TagDotsView::width(const QList<int>& colorIndices, double dotSize, const QFont& font)
{
    const qsizetype dots = std::min(colorIndices.size(), maximumDots);
    double total = dotsWidth(dots, dotSize);
    if (colorIndices.size() > maximumDots) {
        total +=
            -0.4 * dotSize + 4
            + QFontMetricsF(countFont(font)).horizontalAdvance(overflowText(colorIndices.size()));
    }
    return total;
}

double TagDotsView::paint(QPainter& painter, double left, double centerY,
                          const QList<int>& colorIndices, double dotSize, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qsizetype dots = std::min(colorIndices.size(), maximumDots);
    for (qsizetype i = 0; i < dots; ++i) {
        const QRectF frame(left + double(i) * dotSize * 0.6, centerY - dotSize / 2, dotSize,
                           dotSize);
        const QColor fill =
            FolderTagTint::color(colorIndices.at(i)).value_or(*FolderTagTint::color(1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(frame);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette.color(QPalette::Window), 1));
        painter.drawEllipse(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    double width = dotsWidth(dots, dotSize);
    if (colorIndices.size() > maximumDots) {
        const QString text = overflowText(colorIndices.size());
        const QFont font = countFont(painter.font());
        const QFontMetricsF metrics(font);
        const double x = left + width - 0.4 * dotSize + 4;
        painter.setFont(font);
        painter.setPen(palette.color(QPalette::PlaceholderText));
        painter.drawText(QPointF(x, centerY + (metrics.ascent() - metrics.descent()) / 2), text);
        width = x + metrics.horizontalAdvance(text) - left;
    }
    painter.restore();
    return width;
}

void TagDotsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, 0, height() / 2.0, m_colorIndices, m_dotSize, palette());
}
