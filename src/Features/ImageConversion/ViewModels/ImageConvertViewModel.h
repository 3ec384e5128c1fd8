#pragma once

#include "Domain/Models/ImageConvertOptions.h"
#include "Domain/Models/ImageEncodingSupport.h"
#include "Domain/Models/ImageSourceInfo.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class FileListViewModel;
class ImageConverting;

// The state behind the image-conversion sheet: the images to convert, the facts and a preview of
// the first one, the options the user edits, and a size estimate that follows every change of
// the options after a short pause. The conversion itself runs as a job of the panel's model.
// Main thread only; the converter and the preview reader work off it.
class ImageConvertViewModel : public QObject {
    Q_OBJECT
public:
    // A preview of the file no larger than the given pixel count on its longer side; a null
    // image when none can be made.
    using PreviewLoader = std::function<QFuture<QImage>(const QUrl&, int maxPixel)>;

    // `service` must outlive the model; `fileListViewModel` is held weakly. The starting format is
    // JPEG when supported, else the first supported one, else PNG.
    ImageConvertViewModel(QList<QUrl> urls, ImageConverting& service,
                          FileListViewModel* fileListViewModel, ImageEncodingSupport support,
                          QObject* parent = nullptr);
    // With this machine's encoders and preview reader.
    ImageConvertViewModel(QList<QUrl> urls, ImageConverting& service,
                          FileListViewModel* fileListViewModel, QObject* parent = nullptr);

    const QList<QUrl>& urls() const { return m_urls; }
    const ImageEncodingSupport& support() const { return m_support; }
    const std::optional<ImageSourceInfo>& sourceInfo() const { return m_sourceInfo; }
    const QImage& previewImage() const { return m_previewImage; }
    std::optional<qint64> estimatedSize() const { return m_estimatedSize; }
    bool isLoadingEstimate() const { return m_isLoadingEstimate; }
    const ImageConvertOptions& options() const { return m_options; }

    // A different value is stored and schedules a new estimate; an equal one does nothing.
    void setOptions(const ImageConvertOptions& options);

    // Several files can always be submitted; a single one only when it is an image.
    bool canConvert() const;

    // Reads the first file's facts and preview, then estimates at once. Run once per sheet.
    QFuture<void> load();

    // Hands all files and the options to the panel's model; without one, converts directly
    // through the shared service with no progress or report. Does nothing while `canConvert` is
    // false.
    void commitConvert();

    void setPreviewLoader(PreviewLoader loader) { m_previewLoader = std::move(loader); }
    // The pause before an estimate of changed options (0.35 s).
    void setEstimateDelay(std::chrono::milliseconds delay);

signals:
    void sourceInfoChanged();
    void previewImageChanged();
    void estimatedSizeChanged();
    void isLoadingEstimateChanged();
    void optionsChanged();

private:
    void setSourceInfo(const std::optional<ImageSourceInfo>& info);
    void setPreviewImage(const QImage& image);
    void setEstimatedSize(std::optional<qint64> size);
    void setLoadingEstimate(bool loading);
    void scheduleEstimate();
    QFuture<void> estimateNow();
    void runScheduledEstimate();

    QList<QUrl> m_urls;
    ImageConverting& m_service;
    QPointer<FileListViewModel> m_fileListViewModel;
    ImageEncodingSupport m_support;
    PreviewLoader m_previewLoader;
    std::optional<ImageSourceInfo> m_sourceInfo;
    QImage m_previewImage;
    std::optional<qint64> m_estimatedSize;
    bool m_isLoadingEstimate = false;
    ImageConvertOptions m_options;
    // Each scheduled or immediate estimate takes the next number; an answer whose number is no
    // longer current belongs to superseded options and is dropped.
    quint64 m_estimateGeneration = 0;
    QTimer m_estimateTimer;
    ImageConvertOptions m_scheduledOptions;
};
