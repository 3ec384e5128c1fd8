#pragma once

#include "Domain/Models/ConversionOutcome.h"
#include "Domain/Models/ImageConvertOptions.h"
#include "Domain/Models/ImageSourceInfo.h"
#include "Domain/Models/TransferCancellation.h"

#include <QFuture>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// What the conversion sheet's model needs of an image converter, so tests can stand in for it.
// Every call returns at once; the work runs off the main thread.
class ImageConverting {
public:
    // (done, total), called on the converter's thread after each file.
    using Progress = std::function<void(int done, int total)>;

    virtual ~ImageConverting() = default;

    // The facts of the file's first image; nothing when it is not a readable image.
    virtual QFuture<std::optional<ImageSourceInfo>> sourceInfo(const QUrl& url) = 0;
    // The predicted size in bytes of what `convert` would write; nothing when it cannot be told.
    virtual QFuture<std::optional<qint64>> estimatedSize(const QUrl& url,
                                                         const ImageConvertOptions& options) = 0;
    // Converts one file beside itself; every failure comes back as a skipped outcome.
    virtual QFuture<ConversionOutcome> convert(const QUrl& url,
                                               const ImageConvertOptions& options) = 0;
    // Converts the files one after another; once `cancellation` is raised, the files not yet
    // started come back as cancelled. One outcome per file, in order.
    virtual QFuture<QList<ConversionOutcome>>
    convertBatch(const QList<QUrl>& urls, const ImageConvertOptions& options, Progress progress,
                 std::shared_ptr<TransferCancellation> cancellation) = 0;
    // Forgets the picture kept for repeated estimates.
    virtual QFuture<void> clearProxyCache() = 0;
};
