#pragma once

#include <QDialog>
#include <QList>
#include <QUrl>

#include <functional>

class FileListViewModel;
class ImageConverting;
class ImageConvertViewModel;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QPushButton;
class QWidget;

// The window-modal sheet that converts one or more images: a header with the file count, a
// preview of the first image with its kind, size and file size, the format, quality and resize
// options with a live size estimate, and the close and convert buttons. Both buttons end with
// `onClose`, the presenter's action that clears its pending request; the sheet then closes
// itself. Whenever it goes away it empties the shared converter's estimate cache.
// Main thread only.
class ImageConvertSheet : public QDialog {
    Q_OBJECT
public:
    // `urls` is never empty; `fileListViewModel` (may be null) runs the conversion job.
    ImageConvertSheet(const QList<QUrl>& urls, FileListViewModel* fileListViewModel,
                      std::function<void()> onClose, QWidget* parent = nullptr);
    // With a converter of the caller's choosing instead of the shared one (tests).
    ImageConvertSheet(const QList<QUrl>& urls, FileListViewModel* fileListViewModel,
                      ImageConverting& service, std::function<void()> onClose,
                      QWidget* parent = nullptr);
    ~ImageConvertSheet() override;

    ImageConvertViewModel& viewModel() { return *m_viewModel; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makePreviewPane();
    QWidget* makeControlsPane();
    QWidget* makeFooter();
    void refreshPreview();
    void refreshOptions();
    void refreshEstimate();
    void applyResize();
    void commitQualityField();
    void finish(bool convert);

    ImageConvertViewModel* m_viewModel = nullptr;
    std::function<void()> m_onClose;
    bool m_resizeEnabled = false;
    QString m_maxPxText = QStringLiteral("2048");
    bool m_loadStarted = false;

    QLabel* m_previewBox = nullptr;
    QWidget* m_infoBlock = nullptr;
    QLabel* m_kindValue = nullptr;
    QLabel* m_dimensionsValue = nullptr;
    QLabel* m_sizeValue = nullptr;
    QLabel* m_notImage = nullptr;
    QButtonGroup* m_formatGroup = nullptr;
    QWidget* m_qualitySection = nullptr;
    QSlider* m_qualitySlider = nullptr;
    QLineEdit* m_qualityField = nullptr;
    QCheckBox* m_keepSize = nullptr;
    QWidget* m_maxDimensionRow = nullptr;
    QLineEdit* m_maxPxField = nullptr;
    QLabel* m_multiFrameNotice = nullptr;
    QLabel* m_estimateText = nullptr;
    QPushButton* m_convertButton = nullptr;
};
