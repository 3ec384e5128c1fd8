/*
 * Lays out a slider between two symbols and turns its signals into two callbacks, one for each new
 * value and one for the end of a gesture, while values set through setValue() stay unreported.
 */
#include "Features/IconGrid/Views/IconSizeSlider.h"

#include "Common/UI/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

QLabel* symbol(const char* name, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcon::icon(QString::fromLatin1(name)).pixmap(size, size));
    return label;
}

} // namespace

IconSizeSlider::IconSizeSlider(double value, std::function<void(double)> onChange,
                               std::function<void()> onCommit, QWidget* parent)
    : QWidget(parent)
    , m_onChange(std::move(onChange))
    , m_onCommit(std::move(onCommit))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(symbol("square.grid.3x3", 10, this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(kMinimum, kMaximum);
    m_slider->setMaximumWidth(160);
    // Set after the range, so that it is clamped to 32 to 192 (20 becomes 32).
    setValue(value);
    row->addWidget(m_slider);
    row->addWidget(symbol("square.grid.2x2", 14, this));
    row->addStretch(1);
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (m_onChange)
            m_onChange(v);
    });
    // One commit per gesture: a keyboard or wheel step is a gesture of its own.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (m_onCommit)
            m_onCommit();
    });
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // A drag is left to sliderReleased. The commit is queued because actionTriggered comes
        // before the new value is set, and a direct call would run ahead of valueChanged.
        if (action != QAbstractSlider::SliderMove && !m_slider->isSliderDown() && m_onCommit)
            QMetaObject::invokeMethod(
                this, [this] { m_onCommit(); }, Qt::QueuedConnection);
    });
}

void IconSizeSlider::setValue(double value)
{
    const QSignalBlocker block(m_slider);
    // Rounds to the nearest whole point, 47.6 to 48, since the slider holds integers.
    m_slider->setValue(int(std::lround(value)));
}

double IconSizeSlider::value() const
{
    return m_slider->value();
}
