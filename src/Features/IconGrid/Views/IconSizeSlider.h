#pragma once

#include <QWidget>

#include <functional>

class QSlider;

// The row under the icon grid that sets the icon edge, 32 to 192 points: a small-grid symbol,
// the slider (at most 160 points wide) and a large-grid symbol at the leading edge. Moving it
// reports each value at once; letting go reports the end of the gesture once. Main thread.
class IconSizeSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimum = 32;
    static constexpr int kMaximum = 192;

    IconSizeSlider(double value, std::function<void(double)> onChange,
                   std::function<void()> onCommit, QWidget* parent = nullptr);

    // Follows a size changed elsewhere without reporting it back.
    void setValue(double value);
    double value() const;
    QSlider* slider() const { return m_slider; }

private:
    QSlider* m_slider = nullptr;
    std::function<void(double)> m_onChange;
    std::function<void()> m_onCommit;
};
