#pragma once

#include <QImage>
#include <QWidget>

// A picture as wide as the space offered and as tall as its shape then implies (never enlarged
// past its own size), centred; given less height than that, it is fitted inside. Main thread only.
class ScaledPictureView : public QWidget {
    Q_OBJECT
public:
    explicit ScaledPictureView(QImage image, QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize shownSize(int width) const;

    QImage m_image;
};
