#include "Infrastructure/Thumbnails/FreedesktopThumbnailCache.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Thumbnails/PngTextChunks.h"
#include "Infrastructure/Update/AppBundleInfo.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <array>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace FreedesktopThumbnailCache {

namespace {

constexpr std::array flavors{Flavor{"normal", 128}, Flavor{"large", 256}, Flavor{"x-large", 512},
                             Flavor{"xx-large", 1024}};

// What a file URI's path keeps as it is (GLib's set for paths: RFC 2396's path characters,
// less ";"); every other byte is percent-encoded.
bool keptInURI(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("-_.!~*'()/:@&=+$,", c) != nullptr && c != 0;
}

// The file's modification time in whole seconds as the keys carry it, and its size; none when
// it is not a regular file.
struct FileKeys {
    QString mtime;
    qint64 size = 0;
};
std::optional<FileKeys> fileKeys(const QString& path)
{
    const std::optional<struct stat> file = FileStatus::followed(path);
    if (!file || !S_ISREG(file->st_mode))
        return std::nullopt;
    return FileKeys{QString::number(qint64(file->st_mtim.tv_sec)), qint64(file->st_size)};
}

// A picture at `cached` that is valid for the file now.
std::optional<QImage> readValid(const QString& cached, const QString& fileURI, const QString& mtime)
{
    const std::unique_ptr<QFile> file = RegularFile::open(cached);
    if (!file)
        return std::nullopt;
    // The keys hold "::", which the reader's own text lookup cannot parse; the decoded picture
    // carries its text chunks as they are. Cached pictures are small.
    QImage image = QImageReader(file.get(), "png").read();
    if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != fileURI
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

// The keys that make a cached picture valid for the file, and who made it.
QList<PngTextChunks::Entry> validityKeys(const QString& path, const FileKeys& keys)
{
    return {{"Thumb::URI", uri(path)},
            {"Thumb::MTime", keys.mtime.toLatin1()},
            {"Software", "Tessaplume"}};
}

// Writes `image` with the text chunks `keys` into `folder` under the file's cache name, whole or
// not at all.
bool writeInto(const QString& folder, const QString& path, const QImage& image,
               const QList<PngTextChunks::Entry>& keys)
{
    if (folder.isEmpty())
        return false;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        return false;
    // GLib, and with it GNOME's programs, reads the keys from plain text chunks only.
    const std::optional<QByteArray> png = PngTextChunks::withText(encoded, keys);
    QTemporaryFile temporary(folder + QStringLiteral("/.tessaplume-XXXXXX.png"));
    if (!png || !temporary.open() || temporary.write(*png) != png->size() || !temporary.flush())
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

QByteArray uri(const QString& path)
{
    const QByteArray bytes = FileNameBytes::fromText(QDir::cleanPath(QDir(path).absolutePath()));
    QByteArray result = "file://";
    result.reserve(result.size() + bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptInURI(byte)) {
            result.append(c);
        } else {
            result.append('%');
            result.append(QByteArray::number(byte >> 4, 16).toUpper());
            result.append(QByteArray::number(byte & 0xF, 16).toUpper());
        }
    }
    return result;
}

QString fileName(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri(path), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

std::optional<QImage> lookup(const QString& path)
{
    const std::optional<FileKeys> keys = fileKeys(path);
    if (!keys)
        return std::nullopt;
    const QString fileURI = QString::fromLatin1(uri(path));
    const QString name = fileName(path);
    // Largest first: the first valid picture is the best one.
    for (auto flavor = flavors.rbegin(); flavor != flavors.rend(); ++flavor) {
        if (std::optional<QImage> image = readValid(
                root() + u'/' + QLatin1String(flavor->folder) + u'/' + name, fileURI, keys->mtime))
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
    const std::optional<FileKeys> keys = fileKeys(path);
    if (!keys || picture.isNull())
        return false;
    if (std::max(picture.width(), picture.height()) > flavor.pixels)
        picture = picture.scaled(flavor.pixels, flavor.pixels, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    QList<PngTextChunks::Entry> texts = validityKeys(path, *keys);
    texts.append({"Thumb::Size", QByteArray::number(keys->size)});
    if (!mimeType.isEmpty())
        texts.append({"Thumb::Mimetype", mimeType.toLatin1()});
    return writeInto(flavorFolder(flavor), path, picture, texts);
}

void recordFailure(const QString& path)
{
    const std::optional<FileKeys> keys = fileKeys(path);
    if (!keys)
        return;
    QImage marker(1, 1, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    writeInto(makeFolder(failureFolder()), path, marker, validityKeys(path, *keys));
}

bool hasFailed(const QString& path)
{
    const std::optional<FileKeys> keys = fileKeys(path);
    return keys
           && readValid(failureFolder() + u'/' + fileName(path), QString::fromLatin1(uri(path)),
                        keys->mtime);
}

} // namespace FreedesktopThumbnailCache
