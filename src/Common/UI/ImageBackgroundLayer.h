#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>

class QWidget;

// A background picture drawn under a widget's content, filling a band that may span several
// widgets (the toolbar and the deck band under it are one band): each widget draws its part.
// The picture fills the band, cropped to its aspect; `vPosition` chooses which horizontal strip
// of a relatively taller picture shows (0 the top, 1 the bottom).
class ImageBackgroundLayer : public QObject {
    Q_OBJECT
public:
    // The part of an image of `imageSize` that fills a band of `bandSize`, in image pixels.
    static QRectF selfFitSource(const QSizeF& imageSize, const QSizeF& bandSize, double vPosition);

    // `band` gives the band's rectangle in the coordinates of `widget`'s window.
    ImageBackgroundLayer(QWidget* widget, std::function<QRect()> band);

    void setImage(const QImage& image, double opacity, double vPosition);
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    std::function<QRect()> m_band;
    QImage m_image;
    double m_opacity = 1;
    double m_vPosition = 0.5;
};
