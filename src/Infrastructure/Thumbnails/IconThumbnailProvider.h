#pragma once

#include "Infrastructure/Thumbnails/ThumbnailCache.h"

#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ThumbnailDecodeGate;

// Small pictures of file contents for the icon grid, made at 128 points times the screen scale
// whatever the icon size, and cached by path and modification time (24 MiB, 512 entries; a file
// for which none could be made is remembered as such until it changes or ages out). Image files
// decode on the thread pool behind the decode gate; other files go to the content generator,
// also behind the gate (it decodes in this process); images the decoder cannot read go to the
// generator straight after their slot is given back.
//
// Main thread only: requests start there and their futures finish there. The provider and its
// requests share the gate: a request still waiting or decoding when the provider is gone gives
// its slot back to a gate that is still there.
class IconThumbnailProvider : public QObject {
    Q_OBJECT
public:
    // Asked after each wait; true when the requesting cell went away or shows another file.
    using Cancelled = std::function<bool()>;
    // Decodes an image file to at most the given pixels on its long side; any thread.
    using Decoder = std::function<std::optional<QImage>(const QString& path, int maxPixel)>;
    // Makes a thumbnail of any file at 128 points and the given scale, or fails with none.
    using Generator = std::function<QFuture<std::optional<QImage>>(const QUrl& url, double scale)>;

    static constexpr qint64 kTotalCostLimit = 24 * 1024 * 1024;
    static constexpr int kCountLimit = 512;
    static constexpr double kThumbnailPoints = 128;

    // The process-wide provider over the shared gate, created on first use.
    static IconThumbnailProvider& shared();

    explicit IconThumbnailProvider(std::shared_ptr<ThumbnailDecodeGate> gate,
                                   QObject* parent = nullptr);

    // The cached picture, or none (also for a remembered failure) at once; starts nothing.
    std::optional<QImage> cachedThumbnail(const QUrl& url,
                                          const std::optional<QDateTime>& modified);
    // The cached answer at once, else makes one. A cancelled request returns none, caches
    // nothing and always gives back its gate slot.
    QFuture<std::optional<QImage>> thumbnail(const QUrl& url,
                                             const std::optional<QDateTime>& modified, bool isImage,
                                             Cancelled cancelled = {});

    // Path, "|", whole seconds since 1970 (truncated towards zero; "0" without a date).
    static QString cacheKey(const QUrl& url, const std::optional<QDateTime>& modified);
    // Bytes of the picture as a 32-bit bitmap, at least 1; 0 for none.
    static qint64 cost(const std::optional<QImage>& image);
    // The primary screen's device pixel ratio, 2 without a screen.
    static double screenScale();

    // Tests replace the decoder and the fallback generator.
    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }
    void setGenerator(Generator generator) { m_generator = std::move(generator); }
    void setScale(std::optional<double> scale) { m_scaleOverride = scale; }
    const ThumbnailCache& cache() const { return m_cache; }

private:
    using Promise = std::shared_ptr<QPromise<std::optional<QImage>>>;

    void decodeWithSlot(const QUrl& url, const QString& key, double scale, Cancelled cancelled,
                        Promise promise);
    // `heldSlot` is the gate whose slot the request holds and gives back when done, if any.
    void generate(const QUrl& url, const QString& key, double scale, Cancelled cancelled,
                  Promise promise, std::shared_ptr<ThumbnailDecodeGate> heldSlot = nullptr);
    void store(const QString& key, const std::optional<QImage>& image, const Cancelled& cancelled);
    double scale() const;

    const std::shared_ptr<ThumbnailDecodeGate> m_gate;
    ThumbnailCache m_cache{kTotalCostLimit, kCountLimit};
    Decoder m_decoder;
    Generator m_generator;
    std::optional<double> m_scaleOverride;
};
