#include "Features/Preview/Views/AspectRatioFrame.h"

#include <cmath>

AspectRatioFrame::AspectRatioFrame(double ratio, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_ratio(ratio)
    , m_child(child)
{
    m_child->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AspectRatioFrame::setRatio(double ratio)
{
    if (!(ratio > 0) || ratio == m_ratio)
        return;
    m_ratio = ratio;
    updateGeometry();
}

int AspectRatioFrame::heightForWidth(int width) const
{
    return int(std::lround(width / m_ratio));
}

QSize AspectRatioFrame::sizeHint() const
{
    return {280, heightForWidth(280)};
}

void AspectRatioFrame::resizeEvent(QResizeEvent*)
{
    m_child->setGeometry(rect());
}
