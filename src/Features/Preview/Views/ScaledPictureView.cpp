#include "Features/Preview/Views/ScaledPictureView.h"

#include <QPainter>

ScaledPictureView::ScaledPictureView(QImage image, QWidget* parent)
    : QWidget(parent)
    , m_image(std::move(image))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize ScaledPictureView::shownSize(int width) const
{
    if (m_image.isNull() || width <= 0)
        return {0, 0};
    const QSize own = m_image.deviceIndependentSize().toSize();
    return own.width() <= width ? own : own.scaled(width, INT_MAX, Qt::KeepAspectRatio);
}

int ScaledPictureView::heightForWidth(int width) const
{
    return shownSize(width).height();
}

QSize ScaledPictureView::sizeHint() const
{
    return m_image.deviceIndependentSize().toSize();
}

void ScaledPictureView::paintEvent(QPaintEvent*)
{
    QSize size = shownSize(width());
    // A host that gives less height than the shape asks for (the preview panel) gets the picture
    // fitted inside.
    if (size.height() > height())
        size = size.scaled(width(), height(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, 0), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
