#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The pictogram of a pane layout: one outlined rounded rectangle per panel, arranged like the
// panels. Cells are unit rectangles (origin top left, y down).
namespace PaneLayoutGlyph {

struct Outline {
    QRectF rect;
    double radius = 0;

    bool operator==(const Outline&) const = default;
};

// The outlines for an offered area: the largest 1.3 : 1 area that fits, centred; cells one gap
// (0.09 of the shorter side) apart, corners 0.18 of a cell's shorter side.
QList<Outline> outlines(const QList<QRectF>& cells, QSizeF offered);

// The 18 x 14 point template image of a layout at a display scale (at least 1), drawn once per
// key ("dual@2.0") and kept for the process. Main thread.
QImage image(const QString& key, const QList<QRectF>& cells, double scale);

} // namespace PaneLayoutGlyph
