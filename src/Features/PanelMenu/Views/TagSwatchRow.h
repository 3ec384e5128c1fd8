#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

// The row of seven colour dots at the end of a panel's selection menu. A dot shows a white check
// when every selected item carries its tag; the dot under the pointer grows; a click on a dot
// closes the menu and hands the tag's name to `toggle`. Clicks between or beside the dots do
// nothing. Main thread.
class TagSwatchRow : public QWidget {
    Q_OBJECT
public:
    TagSwatchRow(const std::array<bool, 7>& carriedByAll,
                 std::function<void(const QString& tagName)> toggle, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The dot whose zone holds the horizontal position `x`; the left one exactly between two.
    static std::optional<int> dotAt(double x);
    std::optional<int> hoverIndex() const { return m_hoverIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::array<bool, 7> m_carriedByAll;
    std::function<void(const QString&)> m_toggle;
    std::optional<int> m_hoverIndex;
};
