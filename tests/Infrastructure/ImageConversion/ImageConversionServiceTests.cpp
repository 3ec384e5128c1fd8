/*
 * Runs ImageConversionService on real picture files in a scratch folder and checks the outcome it
 * reports as well as what lies on disk afterwards. Tests write a source file, call convert,
 * convertBatch, sourceInfo or estimatedSize, and block on the returned future with result(). An
 * outcome is either converted, with an output URL and byte size, or skipped with a reason. Outputs
 * land beside their source, so files made earlier in a test affect the names given later in it.
 */
#include "Support/TestSupport.h"

#include "Infrastructure/ImageConversion/HeifCodec.h"
#include "Infrastructure/ImageConversion/ImageConversionService.h"
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <unistd.h>

namespace {

using SkipReason = ConversionOutcome::SkipReason;

// googletest builds a new fixture for each test, so names such as "a.png" cannot clash between
// tests. Members are destroyed in reverse order: the service goes before the folder it worked in.
class ImageConversionServiceTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = TestSupport::makeScratchDir();
    ImageConversionService service{ImageWriterSupport::current()};

    QString path(const QString& name) const { return dir->filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // With an empty format QImageWriter goes by the file suffix. A failed ASSERT returns from this
    // helper only; the calling test carries on.
    void makeImage(const QString& name, int width, int height, QColor color = Qt::red,
                   const QByteArray& format = {})
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        QImageWriter writer(path(name), format);
        ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    }

    // Waits for the conversion to end, so the output can be examined as soon as this returns.
    ConversionOutcome convert(const QString& name, ImageConvertOptions options)
    {
        return service.convert(url(name), options).result();
    }

    // Hidden files are listed too, so a leftover temporary with a leading dot would show. Sorting
    // by name lets callers compare against a fixed list.
    QStringList names() const
    {
        return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// A skipped outcome gives an empty string, so a test expecting a name fails on the comparison
// instead of dereferencing a null pointer.
QString outputName(const ConversionOutcome& outcome)
{
    const ConversionOutcome::Converted* converted = outcome.asConverted();
    return converted ? QFileInfo(converted->output.toLocalFile()).fileName() : QString();
}

} // namespace

TEST_F(ImageConversionServiceTest, OutputsTakeTheFirstFreeNameAndNeverReplace)
{
    // The source itself holds the name "photo.png", so converting PNG to PNG has to move on to
    // "photo 2.png".
    makeImage("photo.png", 8, 6);
    EXPECT_EQ(outputName(convert("photo.png", {ImageFormat::png, 0.8, std::nullopt})),
              "photo 2.png");

    // Both "shot.jpg" and "shot 2.jpg" are taken, so numbering goes on to 3. The contents of the
    // first are read back to prove it was not overwritten.
    makeImage("shot.tiff", 8, 6, Qt::red, "tiff");
    TestSupport::writeFile(path("shot.jpg"), "keep me");
    TestSupport::writeFile(path("shot 2.jpg"), "and me");
    const ConversionOutcome third = convert("shot.tiff", {ImageFormat::jpeg, 0.8, std::nullopt});
    EXPECT_EQ(outputName(third), "shot 3.jpg");
    QFile kept(path("shot.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    EXPECT_EQ(third.asConverted()->byteSize, QFileInfo(path("shot 3.jpg")).size());

    makeImage("pair.png", 8, 6);
    makeImage("pair.tiff", 8, 6, Qt::red, "tiff");
    // Both sources would become "pair.jpg". The second must see the name the first one took, and
    // the outcomes come back in the order of the URLs.
    const QList<ConversionOutcome> batch =
        service
            .convertBatch({url("pair.png"), url("pair.tiff")},
                          {ImageFormat::jpeg, 0.8, std::nullopt}, {}, nullptr)
            .result();
    ASSERT_EQ(batch.size(), 2);
    EXPECT_EQ(outputName(batch[0]), "pair.jpg");
    EXPECT_EQ(outputName(batch[1]), "pair 2.jpg");
    EXPECT_FALSE(names().join(u',').contains("tpimgtmp"));
}

TEST_F(ImageConversionServiceTest, TurnedPhotosAreReportedAndWrittenUpright)
{
    // A 40 × 30 JPEG whose EXIF orientation (6) turns it upright by a quarter turn.
    QImage stored(40, 30, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&buffer, "jpeg"));
    // A JPEG opens with a two-byte start marker, so offset 2 places the EXIF segment directly
    // behind it, ahead of the other segments.
    bytes.insert(2, QByteArray::fromHex("ffe10022457869660000"
                                        "4d4d002a000000080001"
                                        "01120003000000010006000000000000"));
    TestSupport::writeFile(path("turned.jpg"), bytes);

    const std::optional<ImageSourceInfo> info = service.sourceInfo(url("turned.jpg")).result();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->orientation, 6);
    // The reported size is the upright one: 40 × 30 stored pixels become 30 wide and 40 high.
    EXPECT_EQ(info->pixelWidth, 30);
    EXPECT_EQ(info->pixelHeight, 40);
    EXPECT_EQ(info->frameCount, 1);
    EXPECT_EQ(info->byteSize, QFileInfo(path("turned.jpg")).size());

    const ConversionOutcome outcome = convert("turned.jpg", {ImageFormat::png, 0.8, std::nullopt});
    QImageReader output(path(outputName(outcome)));
    // With automatic turning off, the reader gives the pixels as stored. An output that kept the
    // sideways pixels and merely carried an orientation tag would read as 40 × 30 and fail.
    output.setAutoTransform(false);
    EXPECT_EQ(output.read().size(), QSize(30, 40));
}

TEST_F(ImageConversionServiceTest, MaximumDimensionShrinksButNeverEnlarges)
{
    makeImage("big.png", 400, 300);
    // The limit applies to the longer side: 200 halves 400 × 300 to 200 × 150, while 800 is
    // already above 400 and changes nothing. Both 0 and no value mean no limit.
    const struct {
        std::optional<qint64> maxDimension;
        QSize expected;
    } cases[] = {{800, {400, 300}}, {0, {400, 300}}, {std::nullopt, {400, 300}}, {200, {200, 150}}};
    for (const auto& c : cases) {
        const ConversionOutcome outcome =
            convert("big.png", {ImageFormat::png, 0.8, c.maxDimension});
        ASSERT_TRUE(outcome.isConverted());
        EXPECT_EQ(QImage(outcome.asConverted()->output.toLocalFile()).size(), c.expected)
            << c.maxDimension.value_or(-1);
    }
}

TEST_F(ImageConversionServiceTest, TransparencyIsFlattenedOnlyForJPEGAndPDF)
{
    makeImage("clear.png", 120, 80, Qt::transparent);

    const QImage jpeg(path(outputName(convert("clear.png", {ImageFormat::jpeg, 0.9, {}}))));
    // Qt::transparent is black with zero alpha, so merely dropping the alpha would give a dark
    // pixel. A grey above 245 shows it was laid on white, with some room for JPEG loss.
    EXPECT_GT(qGray(jpeg.pixel(60, 40)), 245);

    const QImage png(path(outputName(convert("clear.png", {ImageFormat::png, 0.9, std::nullopt}))));
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_EQ(qAlpha(png.pixel(60, 40)), 0);

    const ConversionOutcome pdf = convert("clear.png", {ImageFormat::pdf, 0.9, std::nullopt});
    EXPECT_EQ(outputName(pdf), "clear.pdf");
    QFile document(path("clear.pdf"));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QByteArray bytes = document.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The page measures one PDF unit per pixel, 120 by 80, and the pattern accepts the numbers
    // with or without zero decimals. Latin-1 maps each byte to one character, so binary parts of
    // the file do not disturb the search.
    EXPECT_TRUE(QString::fromLatin1(bytes).contains(
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 120(\\.0+)? 80(\\.0+)?\\]"))));

    // HEIC depends on the encoders of the machine, so these checks run only where the service
    // claims it.
    if (service.support().supported.contains(ImageFormat::heic)) {
        const ConversionOutcome heic = convert("clear.png", {ImageFormat::heic, 0.9, std::nullopt});
        EXPECT_EQ(outputName(heic), "clear.heic");
        EXPECT_TRUE(HeifCodec::decode(path("clear.heic")).hasAlphaChannel());
        const std::optional<ImageSourceInfo> info = service.sourceInfo(url("clear.heic")).result();
        ASSERT_TRUE(info);
        EXPECT_EQ(QSize(info->pixelWidth, info->pixelHeight), QSize(120, 80));
        // "clear.png" is the source and "clear 2.png" came from the PNG conversion above, so the
        // next free number is 3.
        EXPECT_EQ(outputName(convert("clear.heic", {ImageFormat::png, 0.9, std::nullopt})),
                  "clear 3.png");
        // The encoder works on even sizes; an odd picture must still come out at its own size.
        makeImage("odd.png", 7, 5);
        ASSERT_EQ(outputName(convert("odd.png", {ImageFormat::heic, 0.5, std::nullopt})),
                  "odd.heic");
        EXPECT_EQ(HeifCodec::decode(path("odd.heic")).size(), QSize(7, 5));
    }
}

TEST_F(ImageConversionServiceTest, AnAnimationConvertsItsFirstFrame)
{
    // Two 1×1 frames: black, then white.
    const QByteArray gif = QByteArray::fromHex("474946383961010001008000000000"
                                               "00ffffff"
                                               "2c0000000001000100000202440100"
                                               "2c0000000001000100000202540100"
                                               "3b");
    TestSupport::writeFile(path("moving.gif"), gif);
    const std::optional<ImageSourceInfo> info = service.sourceInfo(url("moving.gif")).result();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frameCount, 2);
    const QImage first(path(outputName(convert("moving.gif", {ImageFormat::png, 1, {}}))));
    ASSERT_FALSE(first.isNull());
    // The reader's first read() returns the first frame. The two frames differ in colour, so
    // converting the second one would not match.
    EXPECT_EQ(first.pixel(0, 0), QImageReader(path("moving.gif")).read().pixel(0, 0));
}

TEST_F(ImageConversionServiceTest, FailuresAreSkipsThatLeaveNothingBehind)
{
    // The suffix says PNG but the content is text: sourceInfo has no value and the conversion is
    // skipped as not an image.
    TestSupport::writeFile(path("notes.png"), "just text");
    EXPECT_FALSE(service.sourceInfo(url("notes.png")).result());
    EXPECT_EQ(convert("notes.png", {ImageFormat::jpeg, 0.8, {}}),
              ConversionOutcome::skipped(url("notes.png"), SkipReason::notAnImage));
    // A FIFO named as a picture is no picture, and never waits for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
    EXPECT_EQ(convert("pipe.png", {ImageFormat::jpeg, 0.8, {}}),
              ConversionOutcome::skipped(url("pipe.png"), SkipReason::notAnImage));
    // Removed so that the listing below holds just the two sources.
    QFile::remove(path("pipe.png"));

    // Wider than any JPEG may be: the encoder refuses it.
    makeImage("strip.png", 70000, 1);
    EXPECT_EQ(convert("strip.png", {ImageFormat::jpeg, 0.8, {}}),
              ConversionOutcome::skipped(url("strip.png"), SkipReason::writeFailed));
    // Only the sources remain, so the refused JPEG left neither a partial output nor a temporary.
    EXPECT_EQ(names(), QStringList({"notes.png", "strip.png"}));

    // This service is built from an empty list of writer types, so HEIC is unsupported here
    // whatever the machine offers. Conversion gives a skip, and the estimate gives no value.
    ImageConversionService plain(ImageEncodingSupport::fromWriterTypeIdentifiers({}));
    makeImage("a.png", 8, 8);
    EXPECT_EQ(plain.convert(url("a.png"), {ImageFormat::heic, 0.8, {}}).result(),
              ConversionOutcome::skipped(url("a.png"), SkipReason::encodeUnsupported));
    EXPECT_FALSE(plain.estimatedSize(url("a.png"), {ImageFormat::heic, 0.8, {}}).result());
}

TEST_F(ImageConversionServiceTest, AReadOnlyFolderIsNotWritten)
{
    // For root the missing write permission would not stop the conversion, and the expected skip
    // would not come.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(QDir(dir->path()).mkdir("locked"));
    makeImage("locked/a.png", 8, 8);
    // Read and execute for the owner keep the source reachable, while new entries in the folder
    // are refused.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(convert("locked/a.png", {ImageFormat::jpeg, 0.8, {}}),
              ConversionOutcome::skipped(url("locked/a.png"), SkipReason::notWritable));
    // Write permission has to come back, or the scratch folder's clean-up could not delete the
    // picture inside. The check above is an EXPECT, so this line runs even when it fails.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.png"});
}

TEST_F(ImageConversionServiceTest, EstimatesFollowTheTargetSize)
{
    makeImage("square.png", 1000, 1000);
    // The PDF estimate follows the pixel count: 1,000,000 pixels give 1,600,000 bytes at quality
    // 0.8, and a limit of 500 leaves 250,000 pixels and 400,000 bytes.
    EXPECT_EQ(service.estimatedSize(url("square.png"), {ImageFormat::pdf, 0.8, {}}).result(),
              1600000);
    EXPECT_EQ(service.estimatedSize(url("square.png"), {ImageFormat::pdf, 0.8, 500}).result(),
              400000);

    const std::optional<qint64> full =
        service.estimatedSize(url("square.png"), {ImageFormat::jpeg, 0.8, {}}).result();
    const std::optional<qint64> half =
        service.estimatedSize(url("square.png"), {ImageFormat::jpeg, 0.8, 500}).result();
    ASSERT_TRUE(full && half);
    EXPECT_GT(*full, 0);
    // Halving both sides leaves a quarter of the pixels, and the estimate must shrink by exactly
    // that, rounded down by the integer division.
    EXPECT_EQ(*half, *full / 4);
    // Waiting makes sure the cache is cleared before the next estimate starts, which must then
    // arrive at the same figure again.
    service.clearProxyCache().waitForFinished();
    EXPECT_EQ(service.estimatedSize(url("square.png"), {ImageFormat::jpeg, 0.8, {}}).result(),
              full);
    EXPECT_FALSE(service.estimatedSize(url("missing.png"), {ImageFormat::png, 0.8, {}}).result());
}

TEST_F(ImageConversionServiceTest, CancellingABatchFinishesTheCurrentFileAndSkipsTheRest)
{
    QList<QUrl> urls;
    for (int i = 0; i < 10; ++i) {
        makeImage(QStringLiteral("f%1.png").arg(i), 8, 8);
        urls << url(QStringLiteral("f%1.png").arg(i));
    }
    // Shared between the progress callback, which sets the flag, and the running batch, which
    // reads it.
    auto cancellation = std::make_shared<TransferCancellation>();
    // Atomic because the callback may run on a different thread from the test.
    std::atomic<int> calls = 0;
    const auto progress = [&](int done, int total) {
        ++calls;
        EXPECT_EQ(total, 10);
        // The flag is raised once four files are done, so indexes 0 to 3 are converted and 4 to 9
        // are skipped.
        if (done == 4)
            cancellation->setFlag(true);
    };
    const QList<ConversionOutcome> outcomes =
        service.convertBatch(urls, {ImageFormat::jpeg, 0.8, {}}, progress, cancellation).result();
    ASSERT_EQ(outcomes.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(outcomes[i].isConverted(), i < 4) << i;
    EXPECT_EQ(outcomes[9], ConversionOutcome::skipped(urls[9], SkipReason::cancelled));
    // Progress is reported for the skipped files too, so the count still reaches the total.
    EXPECT_EQ(calls, 10);
    // An empty batch gives an empty list and never calls progress, so the counter stays at 10.
    EXPECT_TRUE(service.convertBatch({}, {}, progress, nullptr).result().isEmpty());
    EXPECT_EQ(calls, 10);
}
