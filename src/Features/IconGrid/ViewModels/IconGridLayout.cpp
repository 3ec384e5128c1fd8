/*
 * Turns item indexes into cell rectangles and points or bands back into indexes, all from one cell
 * size and one column count fixed in the constructor. A change of width, icon size, font or item
 * count therefore needs a new layout. With 64-point icons and a 13-point font a cell is 88 by 120,
 * repeating every 100 points across and 136 down.
 */
#include "Features/IconGrid/ViewModels/IconGridLayout.h"

#include <algorithm>
#include <cmath>

IconGridLayout::IconGridLayout(double iconSize, double fontSize, double viewportWidth, int count)
    : m_itemSize(itemSize(iconSize, fontSize))
    , m_count(std::max(0, count))
{
    // n cells have only n - 1 gaps, so one gap is added before dividing: 412 points give (412 - 24
    // + 12) / 100 = 4 cells.
    const double usable = viewportWidth - 2 * kInset + kInterItemSpacing;
    m_perRow = std::max(1, int(std::floor(usable / (m_itemSize.width() + kInterItemSpacing))));
}

QSizeF IconGridLayout::itemSize(double iconSize, double fontSize)
{
    return {iconSize + 24, iconSize + 2 * fontSize + 30};
}

double IconGridLayout::cellFontSize(double fontSize)
{
    return std::max(fontSize - 2, 9.0);
}

QRectF IconGridLayout::itemRect(int index) const
{
    const int row = index / m_perRow;
    const int column = index % m_perRow;
    return {kInset + column * (m_itemSize.width() + kInterItemSpacing),
            kInset + row * (m_itemSize.height() + kLineSpacing), m_itemSize.width(),
            m_itemSize.height()};
}

double IconGridLayout::contentHeight() const
{
    // Rounds up: 9 items at 4 per row take (9 + 3) / 4 = 3 rows.
    const int rows = (m_count + m_perRow - 1) / m_perRow;
    if (rows == 0)
        return 2 * kInset;
    return 2 * kInset + rows * m_itemSize.height() + (rows - 1) * kLineSpacing;
}

std::optional<int> IconGridLayout::indexAt(QPointF point) const
{
    const double x = point.x() - kInset;
    const double y = point.y() - kInset;
    if (x < 0 || y < 0)
        return std::nullopt;
    const int column = int(x / (m_itemSize.width() + kInterItemSpacing));
    const int row = int(y / (m_itemSize.height() + kLineSpacing));
    // Right of the last column, the sum below would give an index of the next row.
    if (column >= m_perRow)
        return std::nullopt;
    const int index = row * m_perRow + column;
    if (index >= m_count || !itemRect(index).contains(point))
        return std::nullopt;
    return index;
}

std::pair<int, int> IconGridLayout::rowsSpanning(double top, double bottom) const
{
    const double pitch = m_itemSize.height() + kLineSpacing;
    // A row that only meets the band's edge is left out: with a pitch of 136, row 1 ends at 268,
    // so a band from 268 starts at row 2.
    const int firstRow =
        std::max(0, int(std::floor((top - kInset - m_itemSize.height()) / pitch)) + 1);
    const int lastRow = int(std::ceil((bottom - kInset) / pitch)) - 1;
    const int first = firstRow * m_perRow;
    const int last = std::min(m_count - 1, (lastRow + 1) * m_perRow - 1);
    return {first, last};
}
