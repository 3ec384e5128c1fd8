/*
 * Answers requests for file thumbnails from a cache in memory, and on a miss does the work away
 * from the main thread once the gate grants a slot. thumbnail() waits for the slot, then sends
 * image files to decodeWithSlot() and the rest to generate(), where an image may also go when its
 * decoding gives nothing. Results come back to the application's thread, pass through store() into
 * the cache and settle the promise through finish(). Continuations can outlive the provider, so
 * they hold a QPointer and test it before touching members.
 */
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"

#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Thumbnails/ContentThumbnailer.h"
#include "Infrastructure/Thumbnails/ImageThumbnailDecoder.h"
#include "Infrastructure/Thumbnails/ThumbnailDecodeGate.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPromise>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// A promise dropped without this would end cancelled, with no result for its caller to read.
void finish(QPromise<std::optional<QImage>>& promise, const std::optional<QImage>& image)
{
    promise.addResult(image);
    promise.finish();
}

// An empty function, the default argument of thumbnail(), means the request cannot be cancelled;
// calling it would throw.
bool isCancelled(const IconThumbnailProvider::Cancelled& cancelled)
{
    return cancelled && cancelled();
}

// The system's content thumbnailer: the freedesktop cache's picture, else the first page of a PDF
// document or anything the image readers recognise by its content, else what the desktop's
// thumbnailers make. It may wait seconds on another program, so it runs on the blocking pool.
QFuture<std::optional<QImage>> contentThumbnail(const QUrl& url, double scale)
{
    const QString path = url.toLocalFile();
    const int maxPixel = int(std::lround(IconThumbnailProvider::kThumbnailPoints * scale));
    return QtConcurrent::run(BlockingWorkPool::instance(),
                             [path, maxPixel] { return ContentThumbnailer::make(path, maxPixel); });
}

} // namespace

IconThumbnailProvider& IconThumbnailProvider::shared()
{
    static IconThumbnailProvider* provider =
        new IconThumbnailProvider(ThumbnailDecodeGate::shared(), qApp);
    return *provider;
}

IconThumbnailProvider::IconThumbnailProvider(std::shared_ptr<ThumbnailDecodeGate> gate,
                                             QObject* parent)
    : QObject(parent)
    , m_gate(std::move(gate))
    , m_decoder(&ImageThumbnailDecoder::decode)
    , m_generator(&contentThumbnail)
{
}

QString IconThumbnailProvider::cacheKey(const QUrl& url, const std::optional<QDateTime>& modified)
{
    // 1700000000999 ms gives "1700000000" and -1500 ms gives "-1". A changed time makes a new key,
    // so the old entry is no longer found under it and stays until it is evicted.
    const QString seconds =
        modified ? QString::number(qint64(std::trunc(modified->toMSecsSinceEpoch() / 1000.0)))
                 : QStringLiteral("0");
    return url.path(QUrl::FullyDecoded) + u'|' + seconds;
}

qint64 IconThumbnailProvider::cost(const std::optional<QImage>& image)
{
    if (!image)
        return 0;
    // The leading 64-bit 4 keeps the product from overflowing an int. A 256 by 256 picture costs
    // 262144, so 96 of them fill the 24 MiB limit.
    return std::max<qint64>(1, qint64(4) * image->width() * image->height());
}

double IconThumbnailProvider::screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2.0;
}

double IconThumbnailProvider::scale() const
{
    return m_scaleOverride.value_or(screenScale());
}

std::optional<QImage>
IconThumbnailProvider::cachedThumbnail(const QUrl& url, const std::optional<QDateTime>& modified)
{
    const ThumbnailCache::Entry* entry = m_cache.find(cacheKey(url, modified));
    return entry ? *entry : std::nullopt;
}

QFuture<std::optional<QImage>>
IconThumbnailProvider::thumbnail(const QUrl& url, const std::optional<QDateTime>& modified,
                                 bool isImage, Cancelled cancelled)
{
    const QString key = cacheKey(url, modified);
    // A hit may be an empty entry, a remembered failure, which is answered as it is and not tried
    // again.
    if (const ThumbnailCache::Entry* entry = m_cache.find(key))
        return QtFuture::makeReadyFuture(*entry);
    auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
    promise->start();
    QFuture<std::optional<QImage>> future = promise->future();
    const double scale = this->scale();
    // Continuations run on the main thread with the application as their context: a provider
    // that goes away first leaves its requests answered with nothing, never dangling.
    QPointer<IconThumbnailProvider> self = this;
    const std::shared_ptr<ThumbnailDecodeGate> gate = m_gate;
    gate->acquire().then(qApp, [self, gate, url, key, scale, cancelled, promise, isImage] {
        // Cancellation is first asked here, when the slot has been granted; the slot then goes
        // straight back to the gate.
        if (!self || isCancelled(cancelled)) {
            gate->release();
            finish(*promise, std::nullopt);
            return;
        }
        // The content generator here decodes in this process too, so it waits for a slot as
        // well: a fast scroll through a large folder cannot flood the thread pool.
        if (isImage)
            self->decodeWithSlot(url, key, scale, cancelled, promise);
        else
            self->generate(url, key, scale, cancelled, promise, gate);
    });
    return future;
}

void IconThumbnailProvider::decodeWithSlot(const QUrl& url, const QString& key, double scale,
                                           Cancelled cancelled, Promise promise)
{
    const QString path = url.toLocalFile();
    const int maxPixel = int(std::lround(kThumbnailPoints * scale));
    QPointer<IconThumbnailProvider> self = this;
    const std::shared_ptr<ThumbnailDecodeGate> gate = m_gate;
    // The job holds its own copy of the decoder, so it needs nothing from the provider while it
    // runs.
    MainThread::relay(QtConcurrent::run(ComputePool::instance(), [decoder = m_decoder, path,
                                                                  maxPixel] {
        return decoder(path, maxPixel);
    })).then(qApp, [self, gate, url, key, scale, cancelled, promise](std::optional<QImage> image) {
        // The slot is given back before any further work.
        gate->release();
        if (!self) {
            finish(*promise, std::nullopt);
        } else if (image && !image->isNull()) {
            self->store(key, image, cancelled);
            finish(*promise, image);
        } else if (isCancelled(cancelled)) {
            finish(*promise, std::nullopt);
        } else {
            // No gate is passed, as the slot was released above; passing it would release the slot
            // twice and let more than the limit run.
            self->generate(url, key, scale, cancelled, promise);
        }
    });
}

void IconThumbnailProvider::generate(const QUrl& url, const QString& key, double scale,
                                     Cancelled cancelled, Promise promise,
                                     std::shared_ptr<ThumbnailDecodeGate> heldSlot)
{
    QPointer<IconThumbnailProvider> self = this;
    // A generator future that ends in an exception skips this first handler and reaches
    // onFailed(), so the held slot is given back in one of the two.
    MainThread::relay(m_generator(url, scale))
        .then(qApp,
              [self, key, cancelled, promise, heldSlot](std::optional<QImage> image) {
                  if (heldSlot)
                      heldSlot->release();
                  // A null picture becomes an empty entry, so it is cached as a failure at cost 0.
                  if (image && image->isNull())
                      image.reset();
                  if (self)
                      self->store(key, image, cancelled);
                  finish(*promise, image);
              })
        .onFailed(qApp, [self, key, cancelled, promise, heldSlot] {
            if (heldSlot)
                heldSlot->release();
            if (self)
                self->store(key, std::nullopt, cancelled);
            finish(*promise, std::nullopt);
        });
}

void IconThumbnailProvider::store(const QString& key, const std::optional<QImage>& image,
                                  const Cancelled& cancelled)
{
    // A failure caused by cancellation says nothing about the file.
    if (!image && isCancelled(cancelled))
        return;
    // Two requests for one key may overlap, as running ones are not looked up; the later result
    // replaces the earlier.
    m_cache.insert(key, image, cost(image));
}
