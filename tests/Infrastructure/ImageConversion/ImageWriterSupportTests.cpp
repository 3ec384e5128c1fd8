/*
 * Checks how writer format names become type identifiers, and that the formats offered on this
 * machine agree with what Qt's image writers can do. The second test writes small pictures and
 * reads their size back from disk.
 */
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>

TEST(ImageWriterSupport, WriterFormatNamesMapToTypeIdentifiers)
{
    // "jpg" and "jpeg" merge into one identifier, the unknown "xbm" is dropped, and the order of
    // the input is kept.
    EXPECT_EQ(ImageWriterSupport::typeIdentifiersForWriterFormats(
                  {"PNG", "jpg", "jpeg", "webp", "heic", "xbm"}),
              QStringList({"public.png", "public.jpeg", "org.webmproject.webp", "public.heic"}));
}

// Every format this machine claims beyond the always-present ones must really be writable.
TEST(ImageWriterSupport, CurrentOffersOnlyWhatTheWritersCanProduce)
{
    const ImageEncodingSupport& support = ImageWriterSupport::current();
    for (ImageFormat format : {ImageFormat::png, ImageFormat::jpeg, ImageFormat::pdf})
        EXPECT_TRUE(support.supported.contains(format)) << rawName(format).toStdString();

    // WebP support comes from an optional Qt plugin, so the expected answer is asked of Qt instead
    // of being fixed.
    const bool writerHasWebP = QImageWriter::supportedImageFormats().contains("webp");
    EXPECT_EQ(support.supported.contains(ImageFormat::webp), writerHasWebP);

    auto scratch = TestSupport::makeScratchDir();
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (ImageFormat format : {ImageFormat::png, ImageFormat::jpeg, ImageFormat::webp}) {
        // A format not offered makes no promise to test.
        if (!support.supported.contains(format))
            continue;
        const QString path = scratch->filePath(QStringLiteral("out.") + rawName(format));
        QImageWriter writer(path, rawName(format).toLatin1());
        ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        EXPECT_EQ(QImageReader(path).size(), QSize(8, 4));
    }
}
