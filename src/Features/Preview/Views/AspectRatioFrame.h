#pragma once

#include <QWidget>

// Holds one child at a fixed shape (width to height), as wide as the space offered. Main thread.
class AspectRatioFrame : public QWidget {
    Q_OBJECT
public:
    AspectRatioFrame(double ratio, QWidget* child, QWidget* parent = nullptr);

    double ratio() const { return m_ratio; }
    void setRatio(double ratio);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_ratio;
    QWidget* m_child;
};
