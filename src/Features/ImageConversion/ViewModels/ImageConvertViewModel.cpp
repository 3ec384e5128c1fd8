/*
 * Holds the options of one conversion and keeps a size estimate of the first file in step with
 * them. load() chains the source facts, the preview and a first estimate; a changed option goes
 * through setOptions(), which restarts a timer, so that only the last change of a quick burst
 * reaches the converter. Slow work returns futures whose continuations run on the main thread,
 * hold the model weakly and store results through setters that signal only real changes. A
 * generation number tells a late answer to a scheduled estimate from the current one.
 */
#include "Features/ImageConversion/ViewModels/ImageConvertViewModel.h"

#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Infrastructure/ImageConversion/ImageConversionService.h"
#include "Infrastructure/ImageConversion/ImageSourceReader.h"
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QtConcurrent>

namespace {

constexpr int previewMaxPixel = 512;

QFuture<QImage> readPreview(const QUrl& url, int maxPixel)
{
    // Runs on the pool, so the URL is captured by value and no model state is touched.
    return QtConcurrent::run(ComputePool::instance(), [url, maxPixel] {
        return ImageSourceReader::decoded(url.toLocalFile(), maxPixel);
    });
}

} // namespace

ImageConvertViewModel::ImageConvertViewModel(QList<QUrl> urls, ImageConverting& service,
                                             FileListViewModel* fileListViewModel,
                                             ImageEncodingSupport support, QObject* parent)
    : QObject(parent)
    , m_urls(std::move(urls))
    , m_service(service)
    , m_fileListViewModel(fileListViewModel)
    , m_support(std::move(support))
    , m_previewLoader(readPreview)
{
    m_estimateTimer.setSingleShot(true);
    m_estimateTimer.setInterval(std::chrono::milliseconds(350));
    connect(&m_estimateTimer, &QTimer::timeout, this, &ImageConvertViewModel::runScheduledEstimate);

    ImageFormat start = ImageFormat::png;
    if (m_support.supported.contains(ImageFormat::jpeg))
        start = ImageFormat::jpeg;
    else if (!m_support.orderedAvailable().isEmpty())
        start = m_support.orderedAvailable().first();
    ImageConvertOptions options = m_options;
    options.format = start;
    options.quality = 0.8;
    // Going through the setter can already schedule an estimate for several files; a single one
    // has no source facts yet, so canConvert() is false and the timer stays off.
    setOptions(options);
}

ImageConvertViewModel::ImageConvertViewModel(QList<QUrl> urls, ImageConverting& service,
                                             FileListViewModel* fileListViewModel, QObject* parent)
    : ImageConvertViewModel(std::move(urls), service, fileListViewModel,
                            ImageWriterSupport::current(), parent)
{
}

void ImageConvertViewModel::setEstimateDelay(std::chrono::milliseconds delay)
{
    m_estimateTimer.setInterval(delay);
}

bool ImageConvertViewModel::canConvert() const
{
    if (m_urls.size() > 1)
        return true;
    // The source facts arrive during load(), so a single file starts out as not convertible.
    return m_urls.size() == 1 && m_sourceInfo.has_value();
}

void ImageConvertViewModel::setOptions(const ImageConvertOptions& options)
{
    // Also ends the loop in which a view writes back the options it was just told about.
    if (options == m_options)
        return;
    m_options = options;
    emit optionsChanged();
    scheduleEstimate();
}

QFuture<void> ImageConvertViewModel::load()
{
    if (m_urls.isEmpty())
        return QtFuture::makeReadyFuture();
    const QUrl first = m_urls.first();
    const QPointer<ImageConvertViewModel> model(this);
    // The facts come first because canConvert(), and with it the closing estimate, depends on them
    // for a single file.
    return MainThread::relay(m_service.sourceInfo(first))
        .then(MainThread::continuationContext(),
              [model, first](const std::optional<ImageSourceInfo>& info) {
                  // A null image keeps the chain's type; the next step then finds the model gone
                  // as well.
                  if (!model)
                      return QtFuture::makeReadyFuture(QImage());
                  model->setSourceInfo(info);
                  return MainThread::relay(model->m_previewLoader(first, previewMaxPixel));
              })
        .unwrap()
        .then(MainThread::continuationContext(),
              [model](const QImage& preview) {
                  if (!model)
                      return QtFuture::makeReadyFuture();
                  if (!preview.isNull())
                      model->setPreviewImage(preview);
                  return model->estimateNow();
              })
        .unwrap();
}

void ImageConvertViewModel::commitConvert()
{
    if (!canConvert())
        return;
    // The panel's model may be gone by now, as it is held weakly; the batch then runs without it.
    if (m_fileListViewModel) {
        m_fileListViewModel->startImageConvert(m_urls, m_options);
        return;
    }
    ImageConversionService::shared().convertBatch(m_urls, m_options, {}, nullptr);
}

void ImageConvertViewModel::scheduleEstimate()
{
    // Outdates a scheduled estimate still on its way, before the check that may return early.
    ++m_estimateGeneration;
    m_estimateTimer.stop();
    if (!canConvert())
        return;
    setLoadingEstimate(true);
    m_scheduledOptions = m_options;
    m_estimateTimer.start();
}

void ImageConvertViewModel::runScheduledEstimate()
{
    // Taken, not advanced: the number was assigned when the timer was started. The first() below
    // has a file to return because the timer starts only when canConvert() holds, which needs at
    // least one.
    const quint64 generation = m_estimateGeneration;
    const QPointer<ImageConvertViewModel> model(this);
    MainThread::relay(m_service.estimatedSize(m_urls.first(), m_scheduledOptions))
        .then(MainThread::continuationContext(), [model, generation](std::optional<qint64> size) {
            // A dropped answer leaves the loading flag on, for the newer estimate to clear.
            if (!model || model->m_estimateGeneration != generation)
                return;
            model->setEstimatedSize(size);
            model->setLoadingEstimate(false);
        });
}

QFuture<void> ImageConvertViewModel::estimateNow()
{
    ++m_estimateGeneration;
    // Cancels a pause still running, as this estimate already uses the current options.
    m_estimateTimer.stop();
    if (!canConvert()) {
        setEstimatedSize(std::nullopt);
        return QtFuture::makeReadyFuture();
    }
    setLoadingEstimate(true);
    const QPointer<ImageConvertViewModel> model(this);
    return MainThread::relay(m_service.estimatedSize(m_urls.first(), m_options))
        .then(MainThread::continuationContext(), [model](std::optional<qint64> size) {
            if (!model)
                return;
            model->setEstimatedSize(size);
            model->setLoadingEstimate(false);
        });
}

void ImageConvertViewModel::setSourceInfo(const std::optional<ImageSourceInfo>& info)
{
    if (info == m_sourceInfo)
        return;
    m_sourceInfo = info;
    emit sourceInfoChanged();
}

void ImageConvertViewModel::setPreviewImage(const QImage& image)
{
    // QImage compares by content, so an equal picture decoded anew sends no signal.
    if (image == m_previewImage)
        return;
    m_previewImage = image;
    emit previewImageChanged();
}

void ImageConvertViewModel::setEstimatedSize(std::optional<qint64> size)
{
    if (size == m_estimatedSize)
        return;
    m_estimatedSize = size;
    emit estimatedSizeChanged();
}

void ImageConvertViewModel::setLoadingEstimate(bool loading)
{
    if (loading == m_isLoadingEstimate)
        return;
    m_isLoadingEstimate = loading;
    emit isLoadingEstimateChanged();
}
