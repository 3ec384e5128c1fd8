#include "Common/UI/ImageBackgroundLayer.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

QRectF ImageBackgroundLayer::selfFitSource(const QSizeF& imageSize, const QSizeF& bandSize,
                                           double vPosition)
{
    if (imageSize.isEmpty() || bandSize.isEmpty())
        return {};
    const double v = std::clamp(vPosition, 0.0, 1.0);
    const double imageAspect = imageSize.width() / imageSize.height();
    const double bandAspect = bandSize.width() / bandSize.height();
    if (imageAspect < bandAspect) {
        // Relatively taller: full width, the strip at `v` of the height.
        const double h = imageAspect / bandAspect;
        return {0, (1 - h) * v * imageSize.height(), imageSize.width(), h * imageSize.height()};
    }
    // Relatively wider (or equal): full height, centred horizontally.
    const double w = bandAspect / imageAspect;
    return {(1 - w) / 2 * imageSize.width(), 0, w * imageSize.width(), imageSize.height()};
}

ImageBackgroundLayer::ImageBackgroundLayer(QWidget* widget, std::function<QRect()> band)
    : QObject(widget)
    , m_widget(widget)
    , m_band(std::move(band))
{
    widget->installEventFilter(this);
}

void ImageBackgroundLayer::setImage(const QImage& image, double opacity, double vPosition)
{
    m_image = image;
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    m_vPosition = vPosition;
    if (m_widget)
        m_widget->update();
}

void ImageBackgroundLayer::clear()
{
    m_image = QImage();
    if (m_widget)
        m_widget->update();
}

bool ImageBackgroundLayer::eventFilter(QObject* watched, QEvent* event)
{
    // Drawn before the widget paints itself, so its content stays on top.
    if (event->type() == QEvent::Paint && watched == m_widget && !m_image.isNull()) {
        const QRect band = m_band();
        const QRect target(m_widget->mapFrom(m_widget->window(), band.topLeft()), band.size());
        QPainter painter(m_widget);
        painter.setOpacity(m_opacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(target), m_image,
                          selfFitSource(m_image.size(), band.size(), m_vPosition));
    }
    return false;
}
