/*
 * Draws one grid cell and supplies the geometry it draws by. `paint` works from back to front:
 * selection, drop outline, picture, tag badge, name. `pictureRect`, `nameRect` and `nameLines` are
 * shared with callers, so what they measure matches what is drawn. All depends on the arguments,
 * and the painter is handed back in the state it came in.
 */
#include "Features/IconGrid/Views/IconCellPainter.h"

#include "Common/UI/ElidedLabel.h"
#include "Common/UI/FileIcon.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TagDotsView.h"
#include "Features/IconGrid/ViewModels/IconGridLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kPadding = 6;
constexpr double kRowGap = 6;
constexpr double kRadius = 6;
constexpr double kNameGap = 2;

void paintTagBadge(QPainter& painter, const QRectF& picture, const QList<int>& indices,
                   const IconCellPainter::Style& style)
{
    constexpr double dot = 12;
    const double dotsWidth = TagDotsView::width(indices, dot, style.font);
    // 4 points of room on each side of the dots make the capsule 12 + 8 = 20 high; half of that as
    // the radius rounds its ends fully.
    const QSizeF capsule(dotsWidth + 8, dot + 8);
    const QRectF badge(picture.right() - capsule.width() - 2,
                       picture.bottom() - capsule.height() - 2, capsule.width(), capsule.height());
    QColor material = style.palette.color(QPalette::Window);
    material.setAlphaF(0.85);
    painter.setPen(Qt::NoPen);
    painter.setBrush(material);
    painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    TagDotsView::paint(painter, badge.left() + 4, badge.center().y(), indices, dot, style.palette);
}

// The cloud symbol after the name of an item that is not downloaded; 0 for others.
double cloudSymbolSize(const FileItem& item, const IconCellPainter::Style& style)
{
    // The 0 also tells callers to leave out the 4-point gap before the symbol.
    return item.isCloudOnly() ? QFontMetricsF(style.font).height() : 0;
}

} // namespace

namespace IconCellPainter {

QRectF pictureRect(const QRectF& cell, double iconSize)
{
    return {cell.center().x() - iconSize / 2, cell.top() + kPadding, iconSize, iconSize};
}

QRectF nameRect(const QRectF& cell, double iconSize)
{
    // The name's frame spans the item's place in its row, the item and half the spacing on
    // either side, but for a gap that keeps neighbouring names apart: a name as wide as the item
    // fits one line beside its neighbours ("gradient.png", not "gradient.pn" over "g").
    const double top = cell.top() + kPadding + iconSize + kRowGap;
    // 64-point icons give 64 + 24 + 12 - 4 = 96 points, 4 more than the cell on either side. At
    // the closest spacing, cells repeat every 100 points, so neighbouring names stay 4 apart.
    const double width = iconSize + 24 + IconGridLayout::kInterItemSpacing - 2 * kNameGap;
    return {cell.center().x() - width / 2, top, width, cell.bottom() - kPadding - top};
}

double overhang()
{
    // How far drawing may reach past the cell on either side, which a repaint of the cell has to
    // cover. It is half the 12-point spacing, so two selected neighbours can touch but not
    // overlap.
    return kPadding;
}

QStringList nameLines(const QRectF& cell, const FileItem& item, const Style& style)
{
    // One width serves both lines, so the symbol's room is kept free on each, though it stands
    // only after the last.
    const double symbolSize = cloudSymbolSize(item, style);
    const double symbolSpace = symbolSize > 0 ? symbolSize + 4 : 0;
    return ElidedLabel::elidedLines(item.displayName(), style.font,
                                    int(nameRect(cell, style.iconSize).width() - symbolSpace), 2,
                                    Qt::ElideMiddle);
}

double pictureOpacity(const FileItem& item)
{
    return item.isCloudOnly() ? 0.55 : 1.0;
}

void paint(QPainter& painter, const QRectF& cell, const FileItem& item,
           const std::optional<QImage>& thumbnail, bool isSelected, bool isDropTarget,
           const Style& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor accent = style.palette.color(QPalette::Highlight);
    const QFontMetricsF metrics(style.font);
    const double symbolSize = cloudSymbolSize(item, style);
    const double symbolSpace = symbolSize > 0 ? symbolSize + 4 : 0;
    const QStringList lines = nameLines(cell, item, style);
    if (isSelected) {
        // Behind the picture and the name with the padding around them, as far as the item's place
        // in its row reaches.
        double content = style.iconSize;
        for (qsizetype i = 0; i < lines.size(); ++i)
            content = std::max(content, metrics.horizontalAdvance(lines[i])
                                            + (i == lines.size() - 1 ? symbolSpace : 0));
        // Never narrower than the cell nor wider than the cell and its overhang. In an 88-point
        // cell, content of 70 gives 82, raised to 88; content of 95 gives 107, cut to 100.
        const double width =
            std::clamp(content + 2 * kPadding, cell.width(), cell.width() + 2 * overhang());
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(
            QRectF(cell.center().x() - width / 2, cell.top(), width, cell.height()), kRadius,
            kRadius);
    }
    if (isDropTarget) {
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 2-point pen, so the outline stays inside the cell.
        painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), kRadius, kRadius);
    }

    const QRectF picture = pictureRect(cell, style.iconSize);
    // Fades the picture only; the opacity is put back before the badge and the name are drawn.
    painter.setOpacity(pictureOpacity(item));
    if (thumbnail && !thumbnail->isNull()) {
        // Fits the whole image and centres it: 200 by 100 in a 64-point square becomes 64 by 32.
        // Smaller images are scaled up.
        const QSizeF fitted = QSizeF(thumbnail->size()).scaled(picture.size(), Qt::KeepAspectRatio);
        const QRectF target(picture.center().x() - fitted.width() / 2,
                            picture.center().y() - fitted.height() / 2, fitted.width(),
                            fitted.height());
        painter.drawImage(target, *thumbnail);
    } else {
        // Also drawn while no thumbnail has arrived or when it is a null image.
        FileIcon::icon(item).paint(&painter, picture.toAlignedRect());
    }
    painter.setOpacity(1);
    if (!item.tagColorIndices().isEmpty())
        paintTagBadge(painter, picture, item.tagColorIndices(), style);

    // A foreground given in the style wins over the palette, on a selected cell too.
    const QColor text = style.foreground.value_or(
        style.palette.color(isSelected ? QPalette::HighlightedText : QPalette::Text));
    painter.setPen(text);
    painter.setFont(style.font);
    const QRectF names = nameRect(cell, style.iconSize);
    double y = names.top();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double lineWidth = metrics.horizontalAdvance(lines[i]);
        const bool last = i == lines.size() - 1;
        // The last line is centred together with its symbol, so the text moves left by half the
        // symbol's room.
        const double total = lineWidth + (last ? symbolSpace : 0);
        const double x = names.center().x() - total / 2;
        // `drawText` takes the baseline, so the ascent is added to the line's top.
        painter.drawText(QPointF(x, y + metrics.ascent()), lines[i]);
        if (last && symbolSize > 0) {
            const QRectF symbol(x + lineWidth + 4, y, symbolSize, symbolSize);
            painter.setOpacity(0.6);
            SymbolIcon::icon(QStringLiteral("icloud.and.arrow.down"))
                .paint(&painter, symbol.toAlignedRect());
            painter.setOpacity(1);
        }
        y += metrics.lineSpacing();
    }
    painter.restore();
}

} // namespace IconCellPainter
