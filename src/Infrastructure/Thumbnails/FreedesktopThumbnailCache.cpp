#include "Infrastructure/Thumbnails/FreedesktopThumbnailCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

#include <array>

namespace FreedesktopThumbnailCache {

namespace {

QByteArray fileURI(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

} // namespace

QString root()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/thumbnails");
}

QString fileName(const QString& path)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(fileURI(path), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

std::optional<QImage> lookup(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return std::nullopt;
    const QString uri = QString::fromLatin1(fileURI(path));
    const QString mtime = QString::number(file.lastModified().toSecsSinceEpoch());
    const QString name = fileName(path);
    // Largest first: the first valid picture is the best one.
    static constexpr std::array folders{"xx-large", "x-large", "large", "normal"};
    for (const char* folder : folders) {
        // The keys hold "::", which the reader's own text lookup cannot parse; the decoded
        // picture carries its text chunks as they are. Cached pictures are small.
        QImage image = QImageReader(root() + u'/' + QLatin1String(folder) + u'/' + name).read();
        if (!image.isNull() && image.text(QStringLiteral("Thumb::URI")) == uri
            && image.text(QStringLiteral("Thumb::MTime")) == mtime)
            return image;
    }
    return std::nullopt;
}

} // namespace FreedesktopThumbnailCache
