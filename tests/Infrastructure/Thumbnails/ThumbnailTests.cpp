#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"
#include "Infrastructure/Thumbnails/ImageThumbnailDecoder.h"
#include "Infrastructure/Thumbnails/ThumbnailCache.h"
#include "Infrastructure/Thumbnails/ThumbnailDecodeGate.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPromise>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace {

template <typename T> T waitFor(QFuture<T> future)
{
    QElapsedTimer clock;
    clock.start();
    while (!future.isFinished() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(future.isFinished());
    return future.result();
}

TEST(ThumbnailDecodeGateTest, LimitFollowsTheProcessorCount)
{
    const std::pair<int, int> cases[] = {{1, 2}, {4, 2}, {6, 4}, {8, 6}, {64, 6}};
    for (auto [processors, limit] : cases)
        EXPECT_EQ(ThumbnailDecodeGate::limitForProcessorCount(processors), limit) << processors;
}

TEST(ThumbnailDecodeGateTest, AReleasedSlotGoesToTheNewestWaiter)
{
    ThumbnailDecodeGate gate(2);
    QList<QFuture<void>> requests;
    for (int i = 0; i < 5; ++i)
        requests.append(gate.acquire());
    EXPECT_TRUE(requests[0].isFinished());
    EXPECT_TRUE(requests[1].isFinished());
    EXPECT_FALSE(requests[2].isFinished());
    EXPECT_EQ(gate.waiting(), 3);

    gate.release();
    EXPECT_TRUE(requests[4].isFinished());
    EXPECT_FALSE(requests[2].isFinished());
    EXPECT_FALSE(requests[3].isFinished());
    EXPECT_EQ(gate.active(), 2);

    gate.release();
    gate.release();
    EXPECT_TRUE(requests[2].isFinished());
    for (int i = 0; i < 2; ++i)
        gate.release();
    EXPECT_EQ(gate.active(), 0);
}

TEST(ThumbnailCacheTest, EvictsTheLeastRecentlyUsedByCountAndByCost)
{
    ThumbnailCache byCount(1000, 2);
    byCount.insert("a", std::nullopt, 0);
    byCount.insert("b", std::nullopt, 0);
    ASSERT_NE(byCount.find("a"), nullptr); // a is now the most recent
    byCount.insert("c", std::nullopt, 0);
    EXPECT_NE(byCount.find("a"), nullptr);
    EXPECT_EQ(byCount.find("b"), nullptr);

    ThumbnailCache byCost(100, 10);
    byCost.insert("a", QImage(1, 1, QImage::Format_ARGB32), 60);
    byCost.insert("b", QImage(1, 1, QImage::Format_ARGB32), 60);
    EXPECT_EQ(byCost.find("a"), nullptr);
    EXPECT_EQ(byCost.totalCost(), 60);
    byCost.insert("huge", QImage(1, 1, QImage::Format_ARGB32), 101);
    EXPECT_EQ(byCost.find("huge"), nullptr);
    EXPECT_NE(byCost.find("b"), nullptr);
}

TEST(ImageThumbnailDecoderTest, ScalesTheLongSideDownAndNeverUp)
{
    auto dir = TestSupport::makeScratchDir();
    QImage wide(600, 300, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(dir->path() + "/wide.png"));
    QImage small(40, 20, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(dir->path() + "/small.jpg"));
    TestSupport::writeFile(dir->path() + "/notes.png", "not an image");

    const auto scaled = ImageThumbnailDecoder::decode(dir->path() + "/wide.png", 256);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(256, 128));
    EXPECT_EQ(ImageThumbnailDecoder::decode(dir->path() + "/small.jpg", 256)->size(),
              QSize(40, 20));
    EXPECT_FALSE(ImageThumbnailDecoder::decode(dir->path() + "/notes.png", 256));
}

// Pictures of few colours are stored with a palette; scaled down they keep their colours.
TEST(ImageThumbnailDecoderTest, PalettePicturesKeepTheirColoursWhenScaled)
{
    auto dir = TestSupport::makeScratchDir();
    const QRgb orange = qRgb(255, 165, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const struct {
        const char* name;
        QImage::Format format;
    } cases[] = {
        {"one-bit.png", QImage::Format_Mono},
        {"one-bit-lsb.bmp", QImage::Format_MonoLSB},
        {"eight-bit.png", QImage::Format_Indexed8},
    };
    for (const auto& c : cases) {
        QImage picture(400, 300, c.format);
        picture.setColorTable({orange, blue});
        picture.fill(0);
        const QString path = dir->filePath(QLatin1String(c.name));
        ASSERT_TRUE(picture.save(path)) << c.name;
        const auto scaled = ImageThumbnailDecoder::decode(path, 128);
        ASSERT_TRUE(scaled) << c.name;
        EXPECT_EQ(scaled->size(), QSize(128, 96)) << c.name;
        EXPECT_EQ(scaled->pixel(64, 48), orange) << c.name << " " << std::hex << scaled->pixel(64, 48);
        EXPECT_EQ(scaled->pixel(1, 1), orange) << c.name;
    }
}

class IconThumbnailProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider.setScale(2.0);
        provider.setDecoder([this](const QString& path, int maxPixel) -> std::optional<QImage> {
            ++decodes;
            lastMaxPixel = maxPixel;
            if (path.endsWith(".bad"))
                return std::nullopt;
            return QImage(maxPixel, maxPixel / 2, QImage::Format_ARGB32);
        });
        provider.setGenerator([this](const QUrl&, double) {
            ++generated;
            return QtFuture::makeReadyFuture(std::optional<QImage>());
        });
    }

    std::shared_ptr<ThumbnailDecodeGate> gate = std::make_shared<ThumbnailDecodeGate>(2);
    IconThumbnailProvider provider{gate};
    std::atomic<int> decodes = 0;
    std::atomic<int> lastMaxPixel = 0;
    int generated = 0;
    const QUrl photo = QUrl::fromLocalFile("/photos/a b.jpg");
    const QDateTime monday = QDateTime(QDate(2024, 1, 1), QTime(8, 0, 30, 900), Qt::UTC);
};

TEST_F(IconThumbnailProviderTest, KeysJoinThePathAndTheWholeSecondsOfTheModification)
{
    EXPECT_EQ(IconThumbnailProvider::cacheKey(photo, monday), "/photos/a b.jpg|1704096030");
    EXPECT_EQ(IconThumbnailProvider::cacheKey(photo, std::nullopt), "/photos/a b.jpg|0");
    const QDateTime before1970(QDate(1969, 12, 31), QTime(23, 59, 58, 500), Qt::UTC);
    EXPECT_EQ(IconThumbnailProvider::cacheKey(photo, before1970), "/photos/a b.jpg|-1");
    EXPECT_EQ(IconThumbnailProvider::cost(QImage(256, 256, QImage::Format_ARGB32)), 262144);
    EXPECT_EQ(IconThumbnailProvider::cost(std::nullopt), 0);
}

TEST_F(IconThumbnailProviderTest, DecodesImagesOnceAtTheScreenScaleAndServesTheCacheAfterwards)
{
    const auto first = waitFor(provider.thumbnail(photo, monday, true));
    ASSERT_TRUE(first);
    EXPECT_EQ(lastMaxPixel, 256);
    EXPECT_EQ(gate->active(), 0);
    EXPECT_TRUE(provider.cachedThumbnail(photo, monday));

    const auto again = waitFor(provider.thumbnail(photo, monday, true));
    EXPECT_TRUE(again);
    EXPECT_EQ(decodes, 1);

    waitFor(provider.thumbnail(photo, monday.addSecs(5), true));
    EXPECT_EQ(decodes, 2);
}

TEST_F(IconThumbnailProviderTest, AFailureIsRememberedUntilTheFileChanges)
{
    const QUrl broken = QUrl::fromLocalFile("/photos/x.bad");
    EXPECT_FALSE(waitFor(provider.thumbnail(broken, monday, true)));
    EXPECT_EQ(generated, 1); // an unreadable image falls back to the generator
    EXPECT_FALSE(waitFor(provider.thumbnail(broken, monday, true)));
    EXPECT_FALSE(waitFor(provider.thumbnail(QUrl::fromLocalFile("/doc.txt"), monday, false)));
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(generated, 2);
    EXPECT_EQ(provider.cache().count(), 2);
}

TEST_F(IconThumbnailProviderTest, CancelledRequestsCacheNothingAndGiveTheirSlotBack)
{
    // Cancelled while waiting for a slot: the decoder never runs.
    EXPECT_FALSE(waitFor(provider.thumbnail(photo, monday, true, [] { return true; })));
    EXPECT_EQ(decodes, 0);

    // Other files wait for a slot too, so a cell scrolled away never starts the generator.
    EXPECT_FALSE(waitFor(
        provider.thumbnail(QUrl::fromLocalFile("/doc.txt"), monday, false, [] { return true; })));
    EXPECT_EQ(generated, 0);

    // Cancelled while a failing decode runs: no fallback and nothing remembered.
    std::atomic<bool> cancelled = false;
    provider.setDecoder([&](const QString&, int) -> std::optional<QImage> {
        cancelled = true;
        return std::nullopt;
    });
    EXPECT_FALSE(
        waitFor(provider.thumbnail(photo, monday, true, [&] { return cancelled.load(); })));
    EXPECT_EQ(generated, 0);
    EXPECT_EQ(provider.cache().count(), 0);
    EXPECT_EQ(gate->active(), 0);
}

// A view and its provider may go while a request still holds its slot (a test's, a window's): the
// request keeps the gate it holds a slot of, gives the slot back there and ends with nothing.
TEST(IconThumbnailProviderLifetime, ARequestThatOutlivesItsProviderGivesItsSlotBackToALiveGate)
{
    auto gate = std::make_shared<ThumbnailDecodeGate>(1);
    const std::weak_ptr<ThumbnailDecodeGate> held = gate;
    QPromise<std::optional<QImage>> generated;
    generated.start();
    QFuture<std::optional<QImage>> answer;
    {
        IconThumbnailProvider provider(std::move(gate));
        provider.setGenerator([&](const QUrl&, double) { return generated.future(); });
        answer = provider.thumbnail(QUrl::fromLocalFile("/docs/a.txt"), std::nullopt, false);
        QElapsedTimer clock;
        clock.start();
        while (held.lock()->active() == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(held.lock()->active(), 1);
    }
    ASSERT_FALSE(held.expired());
    generated.addResult(std::nullopt);
    generated.finish();
    EXPECT_EQ(waitFor(answer), std::nullopt);
    QElapsedTimer clock;
    clock.start();
    while (!held.expired() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(held.expired());
}

} // namespace
