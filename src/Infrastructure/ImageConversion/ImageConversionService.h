#pragma once

#include "Domain/Models/ImageEncodingSupport.h"
#include "Infrastructure/ImageConversion/ImageConverting.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QImage>
#include <QMutex>

#include <functional>

// Converts image files into PNG, JPEG, HEIC, WebP or one-page PDF copies, optionally downscaled.
// Each output goes beside its source under the source's name with the format's extension
// (" 2", " 3"... added while taken); it is written completely into a hidden ".<UUID>.tpimgtmp"
// file first, which is then renamed into place without ever replacing an item, so a failure
// leaves nothing behind and no existing file is overwritten.
//
// Runs on its own worker: one request at a time for all callers, in arrival order; every call
// returns a future at once. One process-wide instance, `shared()`.
class ImageConversionService final : public ImageConverting {
public:
    static ImageConversionService& shared();

    // `support` fixes which formats may be encoded (tests narrow it).
    explicit ImageConversionService(ImageEncodingSupport support);
    ImageConversionService();

    const ImageEncodingSupport& support() const { return m_support; }

    QFuture<std::optional<ImageSourceInfo>> sourceInfo(const QUrl& url) override;
    QFuture<std::optional<qint64>> estimatedSize(const QUrl& url,
                                                 const ImageConvertOptions& options) override;
    QFuture<ConversionOutcome> convert(const QUrl& url,
                                       const ImageConvertOptions& options) override;
    QFuture<QList<ConversionOutcome>>
    convertBatch(const QList<QUrl>& urls, const ImageConvertOptions& options, Progress progress,
                 std::shared_ptr<TransferCancellation> cancellation) override;
    QFuture<void> clearProxyCache() override;

    // The output's file name extension ("jpg" for JPEG).
    static QString fileExtension(ImageFormat format);

    // Called on the worker before each file of a batch, with the file: tests hold a batch there
    // (a file cannot: a FIFO is refused at once, as any other item that is not a regular file).
    // Empty by default. Any thread.
    void setBatchFileGate(std::function<void(const QUrl&)> gate);

private:
    ConversionOutcome convertOnWorker(const QUrl& url, const ImageConvertOptions& options) const;
    std::optional<qint64> estimateOnWorker(const QUrl& url, const ImageConvertOptions& options);
    // The source downscaled to at most 2048 pixels, kept for the next estimate of the same file.
    QImage proxy(const QUrl& url);

    const ImageEncodingSupport m_support;
    QMutex m_gateLock;
    std::function<void(const QUrl&)> m_batchFileGate;
    // Worker only: the one-entry estimate cache.
    std::optional<QUrl> m_proxyURL;
    QImage m_proxyImage;
    // Last, so that it drains before the fields above go.
    SerialQueue m_worker;
};
