#include "Infrastructure/QuickLook/FilePreviewService.h"

#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/Thumbnails/ImageThumbnailDecoder.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace {

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A cut head may end inside a multi-byte character: drop that character's bytes.
std::optional<QString> utf8DroppingIncompleteTail(const QByteArray& bytes)
{
    const qsizetype first = std::max<qsizetype>(0, bytes.size() - 4);
    for (qsizetype index = bytes.size() - 1; index >= first; --index) {
        const auto byte = quint8(bytes.at(index));
        if ((byte & 0xC0) == 0x80)
            continue;
        if (byte < 0xC0)
            return std::nullopt;
        return strictUtf8(QByteArrayView(bytes).first(index));
    }
    return std::nullopt;
}

std::optional<QString> utf16WithByteOrderMark(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto b0 = quint8(bytes.at(0));
    const auto b1 = quint8(bytes.at(1));
    QStringDecoder::Encoding encoding;
    if (b0 == 0xFF && b1 == 0xFE)
        encoding = QStringDecoder::Utf16LE;
    else if (b0 == 0xFE && b1 == 0xFF)
        encoding = QStringDecoder::Utf16BE;
    else
        return std::nullopt;
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // A head cut in the middle of a code unit or a surrogate pair loses that last character.
    QByteArrayView body = QByteArrayView(bytes).sliced(2);
    body = body.first(body.size() & ~qsizetype(1));
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        if (body.size() < 2)
            return std::nullopt;
        QStringDecoder retry(encoding, QStringDecoder::Flag::Stateless);
        text = retry.decode(body.first(body.size() - 2));
        if (retry.hasError())
            return std::nullopt;
    }
    return text;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The first `count` grapheme clusters of `line`, or none when it has no more than `count`.
std::optional<QString> firstCharacters(const QString& line, int count)
{
    if (line.size() <= count)
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count) {
            const qsizetype end = finder.position();
            if (end >= line.size())
                return std::nullopt;
            return line.left(end);
        }
    }
    return std::nullopt;
}

} // namespace

FilePreviewService& FilePreviewService::shared()
{
    static FilePreviewService service;
    return service;
}

FilePreviewService::FilePreviewService()
    : m_queue(QStringLiteral("co.quenby.Tessaplume.filePreview"))
{
}

std::optional<QImage> FilePreviewService::imageThumbnail(const QUrl& url, int maxPixel)
{
    if (!url.isLocalFile())
        return std::nullopt;
    return ImageThumbnailDecoder::decode(url.toLocalFile(), maxPixel);
}

QFuture<std::optional<TextHeadPreview>>
FilePreviewService::textHead(const QUrl& url, qint64 maxBytes, int maxLines, int maxLineLength)
{
    return m_queue.async([path = url.toLocalFile(), maxBytes, maxLines, maxLineLength] {
        return readTextHead(path, maxBytes, maxLines, maxLineLength);
    });
}

std::optional<TextHeadPreview> FilePreviewService::readTextHead(const QString& path,
                                                                qint64 maxBytes, int maxLines,
                                                                int maxLineLength)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    QByteArray bytes = file->read(std::max<qint64>(0, maxBytes) + 1);
    file->close();
    TextHeadPreview preview;
    const bool cut = bytes.size() > maxBytes;
    if (cut)
        bytes.truncate(maxBytes);
    preview.isTruncated = cut;
    const QString text = bytes.isEmpty() ? QString() : decode(bytes, cut);
    QStringList lines = splitLines(text);
    for (QString& line : lines) {
        if (const std::optional<QString> head = firstCharacters(line, maxLineLength)) {
            line = *head + QChar(0x2026);
            preview.isTruncated = true;
        }
    }
    if (lines.size() > maxLines) {
        lines.resize(std::max(0, maxLines));
        preview.isTruncated = true;
    }
    preview.lines = std::move(lines);
    return preview;
}

QString FilePreviewService::decode(const QByteArray& bytes, bool wasCut)
{
    if (std::optional<QString> text = strictUtf8(bytes))
        return *text;
    if (wasCut) {
        if (std::optional<QString> text = utf8DroppingIncompleteTail(bytes))
            return *text;
    }
    if (std::optional<QString> text = utf16WithByteOrderMark(bytes))
        return *text;
    return QString::fromLatin1(bytes);
}

QStringList FilePreviewService::splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (!isLineBreak(c))
            continue;
        lines.append(text.mid(start, index - start));
        if (c == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n')
            ++index;
        start = index + 1;
    }
    lines.append(text.mid(start));
    return lines;
}
