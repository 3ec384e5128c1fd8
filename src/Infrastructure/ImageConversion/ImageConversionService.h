#pragma once

#include "Domain/Models/ConversionOutcome.h"
#include "Domain/Models/ImageConvertOptions.h"
#include "Domain/Models/ImageSourceInfo.h"
#include "Domain/Models/TransferCancellation.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QFuture>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Converts image files between PNG, JPEG, HEIC, WebP and PDF. Each output is written beside its
// source under the source's name with the format's extension (" 2", " 3"... added when taken),
// first into a hidden ".<uuid>.tpimgtmp" file that is then renamed into place without replacing
// anything, so a failed conversion leaves nothing behind.
//
// One process-wide instance; its own worker converts one file at a time for all callers, in
// arrival order. Every call returns at once.
class ImageConversionService {
public:
    // (done, total), called on the worker after each file.
    using Progress = std::function<void(int done, int total)>;

    static ImageConversionService& shared();

    ImageConversionService();

    // The first image's size and orientation, the file's image count, size and content type;
    // nothing when the file is not a readable image.
    QFuture<std::optional<ImageSourceInfo>> sourceInfo(const QUrl& url);

    // Converts the files one after another; once `cancellation` is raised, the remaining files are
    // skipped as cancelled. One outcome per file, in order; the future never fails.
    QFuture<QList<ConversionOutcome>>
    convertBatch(const QList<QUrl>& urls, const ImageConvertOptions& options, Progress progress,
                 std::shared_ptr<TransferCancellation> cancellation);

    // The file name extension of a format's output ("jpg" for JPEG).
    static QString fileExtension(ImageFormat format);

    // Converts one file on the calling thread.
    static ConversionOutcome convert(const QUrl& source, const ImageConvertOptions& options);

private:
    SerialQueue m_worker;
};
