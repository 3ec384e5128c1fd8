#pragma once

#include <QList>
#include <QPointF>
#include <QString>

class QWidget;

// The texts a widget paints, as a user reads them on screen: the widget (and its children) is
// rendered onto a device that records each run of text with where it starts. A cut name shows
// as its elided text ("holi….jpg"), so a test can say what the window shows, not what a model
// holds.
namespace PaintedText {

struct Run {
    QString text;
    QPointF position; // the baseline's start, in `widget`'s coordinates
};

QList<Run> of(QWidget& widget);

// The texts alone, in painting order.
QStringList textsOf(QWidget& widget);

} // namespace PaintedText
