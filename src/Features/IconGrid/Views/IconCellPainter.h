#pragma once

#include "Domain/Models/FileItem.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRectF>
#include <QStringList>

#include <optional>

class QPainter;

// Draws one cell of the icon grid: the picture square (the file's thumbnail, else its icon) with
// the tag badge in its bottom-trailing corner, and under it the name on at most two centred lines
// followed by the cloud symbol for items not downloaded. Selection fills a rounded rectangle
// behind the cell and its name; a drop target gets a 2-point accent border. Main thread.
namespace IconCellPainter {

struct Style {
    double iconSize = 64;
    QFont font; // the cell font (panel size less 2, at least 9)
    std::optional<QColor> foreground;
    QPalette palette;
};

void paint(QPainter& painter, const QRectF& cell, const FileItem& item,
           const std::optional<QImage>& thumbnail, bool isSelected, bool isDropTarget,
           const Style& style);

// The name as drawn under the picture: at most two lines, each filled before the name wraps
// (at a space where one fits), and cut in the middle, so a long name keeps its extension.
QStringList nameLines(const QRectF& cell, const FileItem& item, const Style& style);

// Where the picture square and the name area lie inside a cell.
QRectF pictureRect(const QRectF& cell, double iconSize);
QRectF nameRect(const QRectF& cell, double iconSize);
// How far a cell's drawing may reach beyond its item on the left and on the right: a long name
// and the selection behind it take half the spacing between items.
double overhang();

// The opacity of the picture: 0.55 for items that are not downloaded, else 1.
double pictureOpacity(const FileItem& item);

} // namespace IconCellPainter
