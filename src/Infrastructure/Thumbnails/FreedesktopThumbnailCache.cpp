#include "Infrastructure/Thumbnails/FreedesktopThumbnailCache.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/Update/AppBundleInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <array>
#include <cstdio>

namespace FreedesktopThumbnailCache {

namespace {

constexpr std::array flavors{Flavor{"normal", 128}, Flavor{"large", 256}, Flavor{"x-large", 512},
                             Flavor{"xx-large", 1024}};

QByteArray fileURI(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

// The file's modification time in whole seconds as the keys carry it; none when it is gone.
std::optional<QString> modificationKey(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return std::nullopt;
    return QString::number(file.lastModified().toSecsSinceEpoch());
}

// A picture at `cached` that is valid for the file now.
std::optional<QImage> readValid(const QString& cached, const QString& uri, const QString& mtime)
{
    const std::unique_ptr<QFile> file = RegularFile::open(cached);
    if (!file)
        return std::nullopt;
    // The keys hold "::", which the reader's own text lookup cannot parse; the decoded picture
    // carries its text chunks as they are. Cached pictures are small.
    QImage image = QImageReader(file.get(), "png").read();
    if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != uri
        || image.text(QStringLiteral("Thumb::MTime")) != mtime)
        return std::nullopt;
    return image;
}

QString makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Writes `image` into `folder` under the file's cache name, whole or not at all.
bool writeInto(const QString& folder, const QString& path, const QImage& image)
{
    if (folder.isEmpty())
        return false;
    QTemporaryFile temporary(folder + QStringLiteral("/.tessaplume-XXXXXX.png"));
    if (!temporary.open())
        return false;
    QImageWriter writer(&temporary, "png");
    if (!writer.write(image) || !temporary.flush())
        return false;
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString target = folder + u'/' + fileName(path);
    if (::rename(FileNameBytes::fromText(temporary.fileName()).constData(),
                 FileNameBytes::fromText(target).constData())
        != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}

QString failureFolder()
{
    const QString version = AppBundleInfo::current().shortVersion.value_or(QString());
    return root() + QStringLiteral("/fail/tessaplume-")
           + (version.isEmpty() ? QStringLiteral("0") : version);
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
    const std::optional<QString> mtime = modificationKey(path);
    if (!mtime)
        return std::nullopt;
    const QString uri = QString::fromLatin1(fileURI(path));
    const QString name = fileName(path);
    // Largest first: the first valid picture is the best one.
    for (auto flavor = flavors.rbegin(); flavor != flavors.rend(); ++flavor) {
        if (std::optional<QImage> image =
                readValid(root() + u'/' + QLatin1String(flavor->folder) + u'/' + name, uri, *mtime))
            return image;
    }
    return std::nullopt;
}

Flavor flavorFor(int maxPixel)
{
    for (const Flavor& flavor : flavors) {
        if (maxPixel <= flavor.pixels)
            return flavor;
    }
    return flavors.back();
}

QString flavorFolder(const Flavor& flavor)
{
    return makeFolder(root() + u'/' + QLatin1String(flavor.folder));
}

bool store(const QString& path, QImage picture, const Flavor& flavor, const QString& mimeType)
{
    const std::optional<QString> mtime = modificationKey(path);
    if (!mtime || picture.isNull())
        return false;
    if (std::max(picture.width(), picture.height()) > flavor.pixels)
        picture = picture.scaled(flavor.pixels, flavor.pixels, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    picture.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(fileURI(path)));
    picture.setText(QStringLiteral("Thumb::MTime"), *mtime);
    picture.setText(QStringLiteral("Thumb::Size"), QString::number(QFileInfo(path).size()));
    if (!mimeType.isEmpty())
        picture.setText(QStringLiteral("Thumb::Mimetype"), mimeType);
    picture.setText(QStringLiteral("Software"), QStringLiteral("Tessaplume"));
    return writeInto(flavorFolder(flavor), path, picture);
}

void recordFailure(const QString& path)
{
    const std::optional<QString> mtime = modificationKey(path);
    if (!mtime)
        return;
    QImage marker(1, 1, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    marker.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(fileURI(path)));
    marker.setText(QStringLiteral("Thumb::MTime"), *mtime);
    marker.setText(QStringLiteral("Software"), QStringLiteral("Tessaplume"));
    writeInto(makeFolder(failureFolder()), path, marker);
}

bool hasFailed(const QString& path)
{
    const std::optional<QString> mtime = modificationKey(path);
    return mtime
           && readValid(failureFolder() + u'/' + fileName(path), QString::fromLatin1(fileURI(path)),
                        *mtime);
}

} // namespace FreedesktopThumbnailCache
