#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

// Where the cells of the icon grid lie: equal cells flowing left to right and wrapping into rows,
// 12 points from the edges, at least 12 points apart in a row and 16 points between rows. Pure
// arithmetic on the item count, so every query is O(1) whatever the folder's size.
class IconGridLayout {
public:
    static constexpr double kInset = 12;
    static constexpr double kInterItemSpacing = 12;
    static constexpr double kLineSpacing = 16;

    IconGridLayout(double iconSize, double fontSize, double viewportWidth, int count);

    // `iconSize` + 24 wide, `iconSize` + 2 × `fontSize` + 30 high.
    static QSizeF itemSize(double iconSize, double fontSize);
    // The name's point size inside a cell: the panel's size less 2, at least 9.
    static double cellFontSize(double fontSize);

    QSizeF itemSize() const { return m_itemSize; }
    // At least 1, also when no cell fits the width.
    int itemsPerRow() const { return m_perRow; }
    int count() const { return m_count; }
    QRectF itemRect(int index) const;
    double contentHeight() const;
    // The cell under a point of the content (not the gaps between cells).
    std::optional<int> indexAt(QPointF point) const;
    // The first and last index of the rows that a vertical band of the content touches; an
    // empty range (first > last) when it touches none.
    std::pair<int, int> rowsSpanning(double top, double bottom) const;

private:
    QSizeF m_itemSize;
    int m_count;
    int m_perRow;
};
