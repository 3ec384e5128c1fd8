#include "Common/UI/ToolbarImageBackgroundView.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

double clampedPosition(double position)
{
    return std::clamp(position, 0.0, 1.0);
}

bool hasArea(const QSizeF& size)
{
    return size.width() > 0 && size.height() > 0;
}

} // namespace

QRectF ToolbarImageBackgroundView::selfFitContentsRect(const QSizeF& imageSize,
                                                       const QSizeF& layerSize, double vPosition)
{
    if (!hasArea(imageSize) || !hasArea(layerSize))
        return {};
    const double v = clampedPosition(vPosition);
    const double imageAspect = imageSize.width() / imageSize.height();
    const double layerAspect = layerSize.width() / layerSize.height();
    if (imageAspect < layerAspect) {
        const double h = imageAspect / layerAspect;
        return {0, (1 - h) * (1 - v), 1, h};
    }
    const double w = layerAspect / imageAspect;
    return {(1 - w) / 2, 0, w, 1};
}

QRectF ToolbarImageBackgroundView::windowExtendFrame(const QSizeF& imageSize,
                                                     const QSizeF& contentSize, double vPosition)
{
    if (!hasArea(imageSize) || !hasArea(contentSize))
        return {};
    const double drawnHeight = contentSize.width() * imageSize.height() / imageSize.width();
    const double v = clampedPosition(vPosition);
    return {0, (contentSize.height() - drawnHeight) * v, contentSize.width(), drawnHeight};
}

QRectF ToolbarImageBackgroundView::sidebarHeightFitFrame(const QSizeF& imageSize,
                                                         const QSizeF& viewSize, double hPosition)
{
    if (!hasArea(imageSize) || !hasArea(viewSize))
        return {};
    const double drawnWidth = viewSize.height() * imageSize.width() / imageSize.height();
    const double h = clampedPosition(hPosition);
    return {-(drawnWidth - viewSize.width()) * h, 0, drawnWidth, viewSize.height()};
}

ToolbarImageBackgroundView::ToolbarImageBackgroundView(QWidget* host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("imageBackground"));
    // The background never takes a click: the controls around and above it get them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(host->rect());
    lower();
    host->installEventFilter(this);
    followWindow();
}

void ToolbarImageBackgroundView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void ToolbarImageBackgroundView::setImageOpacity(double opacity)
{
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void ToolbarImageBackgroundView::setVPosition(double position)
{
    m_vPosition = position;
    update();
}

void ToolbarImageBackgroundView::setHPosition(double position)
{
    m_hPosition = position;
    update();
}

void ToolbarImageBackgroundView::setLayoutMode(LayoutMode mode)
{
    m_mode = mode;
    update();
}

QRectF ToolbarImageBackgroundView::imageFrame() const
{
    const QSizeF imageSize = m_image.size();
    const QSizeF viewSize = size();
    if (!hasArea(imageSize) || !hasArea(viewSize))
        return {};
    const auto fitted = [&](double v) {
        // The whole picture scaled so that the chosen band covers the view.
        const QRectF band = selfFitContentsRect(imageSize, viewSize, v);
        const double width = viewSize.width() / band.width();
        const double height = viewSize.height() / band.height();
        return QRectF(-band.x() * width, -(1 - band.y() - band.height()) * height, width, height);
    };
    switch (m_mode) {
    case LayoutMode::selfFit:
        return fitted(m_vPosition);
    case LayoutMode::windowExtend: {
        const QWidget* top = window();
        if (!top || top == this || !hasArea(top->size()))
            return fitted(0.5);
        const QRectF frame = windowExtendFrame(imageSize, top->size(), m_vPosition);
        return frame.translated(-QPointF(mapTo(top, QPoint(0, 0))));
    }
    case LayoutMode::sidebarHeightFit:
        return sidebarHeightFitFrame(imageSize, viewSize, m_hPosition);
    }
    return {};
}

void ToolbarImageBackgroundView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setOpacity(m_opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageFrame(), m_image);
}

bool ToolbarImageBackgroundView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::ParentChange) {
            followWindow();
        } else if (event->type() == QEvent::ChildAdded) {
            lower();
        }
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        // The window-wide picture depends on the window's size, not only on this view's.
        update();
    }
    return false;
}

void ToolbarImageBackgroundView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followWindow();
}

void ToolbarImageBackgroundView::followWindow()
{
    QWidget* top = window();
    if (top == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top != this ? top : nullptr;
    if (m_window)
        m_window->installEventFilter(this);
}
