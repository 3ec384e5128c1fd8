/*
 * Copies a chosen picture into the app's folder under a fresh random name, hands out the decoded
 * image and clears away what is old. Loading tries the process-wide cache, then the disk, and
 * stores only a successful decode. Because each install makes a new name, a cached image does not
 * stand in for a later picture. Installing copies first and clears afterwards, sparing the new
 * file by its name.
 */
#include "Infrastructure/Persistence/SidebarBackgroundImageStore.h"

#include "Domain/Models/FileSystemError.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QUuid>

namespace {

// The map, keyed by bare file name, may be touched only while the lock is held.
struct ImageCache {
    QMutex lock;
    QHash<QString, QImage> images;
};

ImageCache& cache()
{
    // Built on first use, which C++ makes thread-safe for a local static, so the lock exists
    // before anyone needs it.
    static ImageCache shared;
    return shared;
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

} // namespace

QString SidebarBackgroundImageStore::directoryPath()
{
    const QString path = AppFolders::applicationSupport() + QStringLiteral("/SidebarBackgrounds");
    QDir().mkpath(path);
    return path;
}

std::optional<QString> SidebarBackgroundImageStore::imagePath(const QString& filename)
{
    // The name is joined to the folder path below, so one that could lead elsewhere is turned down
    // first: "../a.png" fails on its slash.
    if (filename.isEmpty() || filename.contains(QLatin1Char('/')) || filename == u"."
        || filename == u"..")
        return std::nullopt;
    const QString path = directoryPath() + QLatin1Char('/') + filename;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QImage> SidebarBackgroundImageStore::loadImage(const QString& filename)
{
    if (filename.isEmpty())
        return std::nullopt;
    {
        // Held only for the lookup. Reading and decoding run unlocked, so two threads may decode
        // the same file at once, and the later insert replaces the earlier one.
        QMutexLocker locker(&cache().lock);
        if (const auto found = cache().images.constFind(filename); found != cache().images.cend())
            return *found;
    }
    const auto path = imagePath(filename);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        AppLog::error(LogCategory::general,
                      QStringLiteral("Sidebar bg image: Data read failed for ") + filename);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes)) {
        AppLog::error(LogCategory::general,
                      QStringLiteral("Sidebar bg image: NSImage decode failed for ") + filename);
        return std::nullopt;
    }
    {
        QMutexLocker locker(&cache().lock);
        cache().images.insert(filename, image);
    }
    AppLog::info(LogCategory::general, QStringLiteral("Sidebar bg image loaded: %1 size=%2")
                                           .arg(filename, sizeText(image.size())));
    return image;
}

QString SidebarBackgroundImageStore::installImage(const QUrl& source)
{
    const QString sourcePath = source.toLocalFile();
    if (!source.isLocalFile() || !QFileInfo(sourcePath).isFile())
        throw FileSystemError(FileSystemError::Case::notFound, sourcePath);
    const QString suffix = QFileInfo(sourcePath).suffix().toLower();
    const QString filename =
        QStringLiteral("sidebar-bg-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("img") : suffix);
    // The old picture goes only once the new one is safely in place, so a failed copy keeps it.
    QFile input(sourcePath);
    if (!input.copy(directoryPath() + QLatin1Char('/') + filename)) {
        const bool denied = input.error() == QFileDevice::PermissionsError
                            || input.error() == QFileDevice::OpenError;
        throw FileSystemError(denied ? FileSystemError::Case::permissionDenied
                                     : FileSystemError::Case::other,
                              sourcePath);
    }
    removeAll(filename);
    AppLog::info(LogCategory::general, QStringLiteral("Sidebar bg image installed: ") + filename);
    return filename;
}

void SidebarBackgroundImageStore::removeAll()
{
    removeAll(QString());
}

void SidebarBackgroundImageStore::removeAll(const QString& keeping)
{
    {
        QMutexLocker locker(&cache().lock);
        cache().images.clear();
    }
    QDir folder(directoryPath());
    const auto entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // An empty name spares nothing, which is how the public removeAll() clears the whole
        // folder.
        if (!keeping.isEmpty() && entry.fileName() == keeping)
            continue;
        // isDir() follows links, so a link to a folder needs the second test: removeRecursively
        // would otherwise empty the folder it points to, while QFile::remove deletes just the
        // link.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}
