#include "Infrastructure/Thumbnails/PngTextChunks.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
    return bytes;
}

// Each chunk as "type" or, for a text chunk, "type key"; "bad CRC" in place of a chunk whose
// CRC does not match.
QStringList chunksOf(const QByteArray& png)
{
    QStringList chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, length);
        const quint32 crc = qFromBigEndian<quint32>(png.constData() + at + 8 + length);
        const uLong computed =
            ::crc32_z(0, reinterpret_cast<const Bytef*>(png.constData() + at + 4), 4 + length);
        QString chunk = QString::fromLatin1(type);
        if (type.endsWith("Xt"))
            chunk += u' ' + QString::fromLatin1(data.left(data.indexOf('\0')));
        chunks.append(crc == computed ? chunk : QStringLiteral("bad CRC"));
        at += 12 + length;
    }
    return chunks;
}

} // namespace

TEST(PngTextChunks, PutsPlainTextChunksInPlaceOfThoseOfTheirKeysAndKeepsTheRest)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    image.setPixel(3, 4, qRgba(10, 20, 30, 40));
    // Texts longer than 40 characters, which Qt's writer compresses.
    const QString longText(60, u'x');
    image.setText(QStringLiteral("Thumb::URI"), longText);
    image.setText(QStringLiteral("Comment"), longText);
    const QByteArray uri = "file:///home/me/pictures/a%20rather%20long%20name%20indeed.png";

    const std::optional<QByteArray> png = PngTextChunks::withText(
        encoded(image), {{"Thumb::URI", uri}, {"Thumb::MTime", "1700000000"}});
    ASSERT_TRUE(png);
    const QStringList chunks = chunksOf(*png);
    EXPECT_EQ(chunks.mid(0, 3), QStringList({"IHDR", "tEXt Thumb::URI", "tEXt Thumb::MTime"}));
    EXPECT_EQ(chunks.count("tEXt Thumb::URI") + chunks.count("zTXt Thumb::URI"), 1);
    EXPECT_EQ(chunks.count("zTXt Comment"), 1);
    EXPECT_EQ(chunks.last(), "IEND");
    EXPECT_FALSE(chunks.contains("bad CRC"));

    QBuffer buffer;
    buffer.setData(*png);
    const QImage read = QImageReader(&buffer, "png").read();
    EXPECT_EQ(read.text(QStringLiteral("Thumb::URI")), QString::fromLatin1(uri));
    EXPECT_EQ(read.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000000"));
    EXPECT_EQ(read.text(QStringLiteral("Comment")), longText);
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image);
}

TEST(PngTextChunks, RefusesWhatIsNoWholePngAndKeysATextChunkCannotHold)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray png = encoded(image);
    const QList<PngTextChunks::Entry> fine{{"Thumb::MTime", "1"}};
    EXPECT_FALSE(PngTextChunks::withText("GIF89a", fine));
    for (qsizetype cut = 0; cut < png.size(); ++cut)
        EXPECT_FALSE(PngTextChunks::withText(png.first(cut), fine)) << cut;
    for (const PngTextChunks::Entry& unfit :
         {PngTextChunks::Entry{"", "x"}, PngTextChunks::Entry{QByteArray(80, 'k'), "x"},
          PngTextChunks::Entry{QByteArray("a\0b", 3), "x"},
          PngTextChunks::Entry{"key", QByteArray("a\0b", 3)}})
        EXPECT_FALSE(PngTextChunks::withText(png, {unfit})) << unfit.key.toStdString();
    EXPECT_TRUE(PngTextChunks::withText(png, {{QByteArray(79, 'k'), ""}}));
}
