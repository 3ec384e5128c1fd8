#include "Domain/Models/FileItem.h"
#include "Domain/Models/FilePreviewKind.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/QuickLook/FilePreviewService.h"
#include "Infrastructure/Thumbnails/ContentThumbnailer.h"
#include "Infrastructure/Thumbnails/FreedesktopThumbnailCache.h"
#include "Infrastructure/Thumbnails/ImageThumbnailDecoder.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FilePreviewServiceTest : public ::testing::Test {
protected:
    void SetUp() override { scratch = TestSupport::makeScratchDir(); }

    QString path(const QString& name) const { return scratch->path() + u'/' + name; }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        TestSupport::writeFile(path(name), bytes);
        return path(name);
    }

    std::unique_ptr<QTemporaryDir> scratch;
};

QByteArray utf16WithMark(const QString& text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

} // namespace

TEST_F(FilePreviewServiceTest, TextHeadsKeepTheirLinesWithinTheLimits)
{
    const QString ellipsis(QChar(0x2026));
    const QString accented = QStringLiteral("e\u0301"); // one character, two code points
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 maxBytes;
        int maxLines;
        int maxLineLength;
        QStringList lines;
        bool truncated;
    };
    const Case cases[] = {
        {"empty", "", 100, 10, 10, {QString()}, false},
        {"exactly the byte limit", "abcd", 4, 10, 10, {"abcd"}, false},
        {"one byte over", "abcde", 4, 10, 10, {"abcd"}, true},
        {"final break", "a\nb\n", 100, 10, 10, {"a", "b", ""}, false},
        {"CR LF is one break", "a\r\nb", 100, 10, 10, {"a", "b"}, false},
        {"lone CR, VT, FF", "a\rb\vc\fd", 100, 10, 10, {"a", "b", "c", "d"}, false},
        {"Unicode separators", "a\u2028b\u2029c\u0085d", 100, 10, 10, {"a", "b", "c", "d"}, false},
        {"exactly the line length", "abcde", 100, 10, 5, {"abcde"}, false},
        {"one character over", "abcdef", 100, 10, 5, {QStringLiteral("abcde") + ellipsis}, true},
        {"a combined character counts once",
         (accented + accented + "x").toUtf8(),
         100,
         10,
         2,
         {accented + accented + ellipsis},
         true},
        {"one line over", "1\n2\n3", 100, 2, 10, {"1", "2"}, true},
        {"cut inside a UTF-8 character", "ab\xC3\xA9", 3, 10, 10, {"ab"}, true},
        {"Latin-1", "caf\xE9", 100, 10, 10, {QStringLiteral("caf\u00e9")}, false},
        {"UTF-16 little endian after a mark",
         utf16WithMark(QStringLiteral("hi\nyo"), true),
         100,
         10,
         10,
         {"hi", "yo"},
         false},
        {"UTF-16 big endian after a mark",
         utf16WithMark(QStringLiteral("\u00fcber"), false),
         100,
         10,
         10,
         {QStringLiteral("\u00fcber")},
         false},
        // Without a mark, bytes that happen to be valid UTF-16 are not taken for it.
        {"no mark, no UTF-16",
         QByteArray("\xE9\0", 2),
         100,
         10,
         10,
         {QString::fromLatin1("\xE9\0", 2)},
         false},
    };
    for (const Case& c : cases) {
        const QString file = write(QStringLiteral("case.txt"), c.bytes);
        const std::optional<TextHeadPreview> head =
            FilePreviewService::readTextHead(file, c.maxBytes, c.maxLines, c.maxLineLength);
        ASSERT_TRUE(head) << c.name;
        EXPECT_EQ(head->lines, c.lines) << c.name;
        EXPECT_EQ(head->isTruncated, c.truncated) << c.name;
    }

    // The shared worker gives the same answer; a file that cannot be opened gives none at all.
    const QString longLine = write(QStringLiteral("long.txt"), QByteArray(1500, 'x') + "\nend");
    const std::optional<TextHeadPreview> head =
        FilePreviewService::shared()
            .textHead(QUrl::fromLocalFile(longLine), 65536, 400, 1000)
            .result();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->lines.first().size(), 1001);
    EXPECT_TRUE(head->lines.first().endsWith(ellipsis));
    EXPECT_TRUE(head->isTruncated);
    EXPECT_FALSE(FilePreviewService::shared()
                     .textHead(QUrl::fromLocalFile(path(QStringLiteral("missing"))), 10, 10, 10)
                     .result());
}

TEST_F(FilePreviewServiceTest, PicturesComeBackUprightScaledAndBounded)
{
    // Stored 40 × 20 with an orientation that turns it a quarter.
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    QImageWriter writer(path(QStringLiteral("turned.jpg")), "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(wide));
    const std::optional<QImage> upright =
        FilePreviewService::imageThumbnail(QUrl::fromLocalFile(path("turned.jpg")), 1024);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size(), QSize(20, 40));

    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(Qt::green);
    ASSERT_TRUE(large.save(path(QStringLiteral("large.jpg"))));
    const std::optional<QImage> scaled =
        FilePreviewService::imageThumbnail(QUrl::fromLocalFile(path("large.jpg")), 1024);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(1024, 768));

    // Not a picture; and a PNG announcing 12000 × 10000 pixels, which cannot be scaled while
    // decoding, is refused from its header before anything is allocated.
    EXPECT_FALSE(FilePreviewService::imageThumbnail(
        QUrl::fromLocalFile(write(QStringLiteral("fake.png"), "not an image")), 1024));
    const QByteArray huge = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200002ee0000027100806000000d14fd03b0000000b49444154789c63"
        "60800100000a00017f80745e0000000049454e44ae426082");
    EXPECT_FALSE(FilePreviewService::imageThumbnail(
        QUrl::fromLocalFile(write(QStringLiteral("huge.png"), huge)), 1024));
}

TEST_F(FilePreviewServiceTest, ThumbnailsComeFromTheFreedesktopCacheWhileTheyMatchTheFile)
{
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
    const auto restore = qScopeGuard([&] {
        if (savedCache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", savedCache);
    });
    const QString document = write(QStringLiteral("slides.odp"), "zip bytes");
    const auto cache = [&](const QString& mtime) {
        QDir().mkpath(FreedesktopThumbnailCache::root() + QStringLiteral("/large"));
        QImage picture(256, 128, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        picture.setText(QStringLiteral("Thumb::URI"),
                        QString::fromLatin1(QUrl::fromLocalFile(document).toEncoded()));
        picture.setText(QStringLiteral("Thumb::MTime"), mtime);
        ASSERT_TRUE(picture.save(FreedesktopThumbnailCache::root() + QStringLiteral("/large/")
                                 + FreedesktopThumbnailCache::fileName(document)));
    };
    const QString mtime = QString::number(QFileInfo(document).lastModified().toSecsSinceEpoch());

    cache(mtime);
    std::optional<QImage> found = ContentThumbnailer::make(document, 100);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(100, 50));
    // A picture of an older version of the file is not used.
    cache(QString::number(mtime.toLongLong() - 60));
    EXPECT_FALSE(FreedesktopThumbnailCache::lookup(document));
    EXPECT_FALSE(ContentThumbnailer::make(document, 100));

    // Our own: a PDF's first page.
    QPdfWriter pdf(path(QStringLiteral("page.pdf")));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    {
        QPainter painter(&pdf);
        painter.drawText(100, 100, QStringLiteral("page one"));
    }
    found = ContentThumbnailer::make(path(QStringLiteral("page.pdf")), 200);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->height(), 200);
}

TEST(FilePreviewKindTest, KindsFollowTheContentType)
{
    const auto item = [](const char* type, bool directory = false) {
        FileItem made;
        made.setUrl(QUrl::fromLocalFile(QStringLiteral("/data/item")));
        made.isDirectory = directory;
        if (type)
            made.contentType = QString::fromLatin1(type);
        return made;
    };
    struct Case {
        FileItem item;
        std::optional<FilePreviewKind> kind;
    };
    FileItem remote = item("image/png");
    remote.setUrl(QUrl(QStringLiteral("sftp://host/item.png")));
    FileItem cloud = item("image/png");
    cloud.isUbiquitous = true;
    cloud.setDownloadingStatusRaw(FileItem::downloadingStatusNotDownloaded());
    const Case cases[] = {
        {item("inode/directory", true), std::nullopt},
        {remote, std::nullopt},
        {cloud, FilePreviewKind::cloudThumbnail},
        {item(nullptr), FilePreviewKind::documentThumbnail},
        {item("image/jpeg"), FilePreviewKind::image},
        {item("image/svg+xml"), FilePreviewKind::image},
        {item("application/pdf"), FilePreviewKind::pdf},
        {item("video/mp4"), FilePreviewKind::video},
        {item("audio/x-wav"), FilePreviewKind::audio},
        {item("text/plain"), FilePreviewKind::text},
        {item("text/x-csrc"), FilePreviewKind::text},
        {item("application/zip"), FilePreviewKind::documentThumbnail},
        {item("inode/fifo"), std::nullopt},
        {item("inode/socket"), std::nullopt},
        {item("inode/chardevice"), std::nullopt},
        {item("inode/blockdevice"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewKind(c.item), c.kind) << c.item.contentType.value_or("none").toStdString();
}

// Opening a FIFO for reading waits for a writer: every reader of the previews refuses it at once,
// also behind a link with a picture's name, and a device is never read either.
TEST_F(FilePreviewServiceTest, ReadersRefuseFIFOsAndDevicesWithoutWaiting)
{
    const QString fifo = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = path(QStringLiteral("pipe.png"));
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const QString& special : {fifo, link, QStringLiteral("/dev/zero")}) {
        EXPECT_FALSE(RegularFile::open(special)) << special.toStdString();
        EXPECT_FALSE(ImageThumbnailDecoder::decode(special, 64)) << special.toStdString();
        EXPECT_FALSE(ContentThumbnailer::make(special, 64)) << special.toStdString();
        EXPECT_FALSE(ContentThumbnailer::firstPdfPage(special, 64)) << special.toStdString();
        EXPECT_FALSE(FilePreviewService::readTextHead(special, 100, 10, 10))
            << special.toStdString();
    }
    EXPECT_TRUE(RegularFile::open(write(QStringLiteral("plain.txt"), "x")));
}
