#pragma once

#include "Domain/Models/TextHeadPreview.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QUrl>

#include <optional>

// The reading aids of the previews: a downscaled picture of an image file and the first lines of
// a text file. Neither reports an error; a failure is a missing result.
//
// Text heads are read one at a time on the service's own worker
// ("co.quenby.Tessaplume.filePreview"); pictures are decoded on the caller's thread, and callers
// bound how many run at once (the previews and the icon grid share one decode gate).
class FilePreviewService {
public:
    static FilePreviewService& shared();

    FilePreviewService();

    // The image file's first picture, upright (EXIF orientation applied), no larger than
    // `maxPixel` on its long side, scaled while decoding where the format allows; none for a file
    // that is not a decodable image or that would pass the decoder's memory limits. Any thread.
    static std::optional<QImage> imageThumbnail(const QUrl& url, int maxPixel);

    // The head of a text file on the worker: at most `maxBytes` bytes, `maxLines` lines and
    // `maxLineLength` characters (grapheme clusters) per line. None when the file cannot be
    // opened for reading or is no regular file (a FIFO or device is never waited on).
    QFuture<std::optional<TextHeadPreview>> textHead(const QUrl& url, qint64 maxBytes, int maxLines,
                                                     int maxLineLength);

    // The same read on the calling thread.
    static std::optional<TextHeadPreview> readTextHead(const QString& path, qint64 maxBytes,
                                                       int maxLines, int maxLineLength);

    // The text of a file head, first success wins: strict UTF-8; when the head was cut, UTF-8
    // without its incomplete last character; UTF-16 only when the bytes start with a byte-order
    // mark (which picks the byte order); ISO Latin-1, which takes any byte.
    static QString decode(const QByteArray& bytes, bool wasCut);

    // Splits at every line break (LF, VT, FF, CR, NEL, U+2028, U+2029; CR LF is one break),
    // keeping empty pieces: a final break gives an empty last line, an empty text one empty line.
    static QStringList splitLines(const QString& text);

private:
    SerialQueue m_queue;
};
