#pragma once

#include <QWidget>

#include <functional>
#include <optional>

// The strip at the left edge of the right sidebar that the user drags to change its width. Each
// change is computed from the width at the start of the drag and the whole translation, so
// clamping never accumulates; every width is written through at once.
class RightSidebarResizeHandle : public QWidget {
    Q_OBJECT
public:
    struct Width {
        std::function<double()> read;
        std::function<void(double)> write;
    };

    RightSidebarResizeHandle(Width width, double minWidth, double maxWidth,
                             QWidget* parent = nullptr);

    // The width for a drag that started at `startWidth` and moved `translation` points right.
    static double proposedWidth(double startWidth, double translation, double minWidth,
                                double maxWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Width m_width;
    double m_minWidth;
    double m_maxWidth;
    std::optional<double> m_pressX;
    std::optional<double> m_dragStartWidth;
};
