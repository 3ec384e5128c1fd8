/*
 * Stands in for the image converter so that view models can be tested without decoding or encoding
 * pictures. A test fills the table of facts first, and both the facts and the estimates depend on
 * it. Each future is returned already finished, so no answer arrives late.
 */
#pragma once

#include "Infrastructure/ImageConversion/ImageConverting.h"

#include <QHash>

// Answers facts and estimates from tables and records every estimate asked for.
class FakeImageConverter : public ImageConverting {
public:
    // A URL missing here counts as not being an image: it gets neither facts nor an estimate.
    QHash<QUrl, ImageSourceInfo> infos;
    QList<ImageConvertOptions> estimateRequests;

    QFuture<std::optional<ImageSourceInfo>> sourceInfo(const QUrl& url) override
    {
        const auto it = infos.constFind(url);
        return QtFuture::makeReadyFuture(it == infos.cend() ? std::optional<ImageSourceInfo>()
                                                            : std::optional(*it));
    }
    QFuture<std::optional<qint64>> estimatedSize(const QUrl& url,
                                                 const ImageConvertOptions& options) override
    {
        // Recorded before the lookup, so requests for unknown files are counted too.
        estimateRequests << options;
        if (!infos.contains(url))
            return QtFuture::makeReadyFuture(std::optional<qint64>());
        // The size follows from the quality alone, so a test can tell which options were used: 0.8
        // gives 800.
        return QtFuture::makeReadyFuture(std::optional<qint64>(qint64(options.quality * 1000)));
    }
    QFuture<ConversionOutcome> convert(const QUrl& url, const ImageConvertOptions&) override
    {
        // Nothing is written; the file is reported as cancelled.
        return QtFuture::makeReadyFuture(
            ConversionOutcome::skipped(url, ConversionOutcome::SkipReason::cancelled));
    }
    QFuture<QList<ConversionOutcome>> convertBatch(const QList<QUrl>&, const ImageConvertOptions&,
                                                   Progress,
                                                   std::shared_ptr<TransferCancellation>) override
    {
        return QtFuture::makeReadyFuture(QList<ConversionOutcome>());
    }
    QFuture<void> clearProxyCache() override { return QtFuture::makeReadyFuture(); }
};
