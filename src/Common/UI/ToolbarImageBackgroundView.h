#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// A background picture behind everything else of its host widget (the sidebar): it covers the
// host, stays below the host's other children and lets every click through. Three layouts:
// `selfFit` fills the view cropped to the picture's aspect; `windowExtend` spans the picture
// across the window's width and shows the part behind this view, laid out again whenever the
// window is resized; `sidebarHeightFit` fills the view's height. Positions are clamped to 0…1.
// Main thread only.
class ToolbarImageBackgroundView : public QWidget {
    Q_OBJECT
public:
    enum class LayoutMode { selfFit, windowExtend, sidebarHeightFit };

    // The part of the picture that fills a layer of `layerSize`, in the picture's unit square
    // with its origin at the lower-left corner: v 0 shows the top band of a relatively taller
    // picture, 1 the bottom band; a relatively wider one is centred. Empty for empty sizes.
    static QRectF selfFitContentsRect(const QSizeF& imageSize, const QSizeF& layerSize,
                                      double vPosition);
    // Where the picture lies across a window content of `contentSize` (y downwards): the full
    // width, slid vertically by v (0: top edges meet, 1: bottom edges meet). Empty for empty
    // sizes.
    static QRectF windowExtendFrame(const QSizeF& imageSize, const QSizeF& contentSize,
                                    double vPosition);
    // Where the picture lies in a view of `viewSize`: the full height, slid horizontally by h
    // (0: left edges meet, 1: right edges meet). Empty for empty sizes.
    static QRectF sidebarHeightFitFrame(const QSizeF& imageSize, const QSizeF& viewSize,
                                        double hPosition);

    explicit ToolbarImageBackgroundView(QWidget* host);

    // A null image draws nothing.
    void setImage(const QImage& image);
    void setImageOpacity(double opacity);
    void setVPosition(double position);
    void setHPosition(double position);
    void setLayoutMode(LayoutMode mode);

    const QImage& image() const { return m_image; }
    LayoutMode layoutMode() const { return m_mode; }
    // Where the whole picture is drawn in this view's coordinates, for the current layout.
    QRectF imageFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followWindow();

    QImage m_image;
    double m_opacity = 1;
    double m_vPosition = 0.5;
    double m_hPosition = 0;
    LayoutMode m_mode = LayoutMode::selfFit;
    QPointer<QWidget> m_window;
};
