#include "Infrastructure/Persistence/BackgroundImageStore.h"

#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/FileStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QUuid>

#include <sys/stat.h>

#include <cerrno>

namespace {

QString sizeText(const QSize& size)
{
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

} // namespace

BackgroundImageStore& BackgroundImageStore::sidebar()
{
    static BackgroundImageStore store(QStringLiteral("SidebarBackgrounds"),
                                      QStringLiteral("sidebar-bg-"), QStringLiteral("Sidebar"));
    return store;
}

BackgroundImageStore& BackgroundImageStore::toolbar()
{
    static BackgroundImageStore store(QStringLiteral("ToolbarBackgrounds"),
                                      QStringLiteral("toolbar-bg-"), QStringLiteral("Toolbar"));
    return store;
}

BackgroundImageStore::BackgroundImageStore(QString folderName, QString filePrefix, QString logLabel)
    : m_folderName(std::move(folderName))
    , m_filePrefix(std::move(filePrefix))
    , m_logLabel(std::move(logLabel))
{
}

QString BackgroundImageStore::directoryPath() const
{
    const QString path = AppFolders::applicationSupport() + QLatin1Char('/') + m_folderName;
    QDir().mkpath(path);
    return path;
}

std::optional<QString> BackgroundImageStore::imagePath(const QString& filename) const
{
    if (filename.isEmpty() || filename.contains(QLatin1Char('/')) || filename == u"."
        || filename == u"..")
        return std::nullopt;
    const QString path = directoryPath() + QLatin1Char('/') + filename;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QImage> BackgroundImageStore::loadImage(const QString& filename)
{
    if (filename.isEmpty())
        return std::nullopt;
    {
        QMutexLocker locker(&m_lock);
        if (const auto found = m_images.constFind(filename); found != m_images.cend())
            return *found;
    }
    const auto path = imagePath(filename);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        AppLog::error(LogCategory::general,
                      m_logLabel + QStringLiteral(" bg image: Data read failed for ") + filename);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes)) {
        AppLog::error(LogCategory::general,
                      m_logLabel + QStringLiteral(" bg image: NSImage decode failed for ")
                          + filename);
        return std::nullopt;
    }
    {
        QMutexLocker locker(&m_lock);
        m_images.insert(filename, image);
    }
    AppLog::info(
        LogCategory::general,
        m_logLabel
            + QStringLiteral(" bg image loaded: %1 size=%2").arg(filename, sizeText(image.size())));
    return image;
}

QString BackgroundImageStore::installImage(const QUrl& source)
{
    // The picture the user chose is read by its bytes, whatever its name.
    const QString sourcePath = FileNameBytes::localPath(source);
    const std::optional<struct stat> found =
        sourcePath.isEmpty() ? std::nullopt : FileStatus::followed(sourcePath);
    if (!found || !S_ISREG(found->st_mode))
        throw FileSystemError(FileSystemError::Case::notFound, sourcePath);
    QString suffix = QFileInfo(sourcePath).suffix().toLower();
    if (FileNameBytes::carriesBytes(suffix))
        suffix.clear();
    const QString filename =
        m_filePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("img") : suffix);
    const std::unique_ptr<QFile> input = RegularFile::open(sourcePath);
    if (!input)
        throw FileSystemError(errno == EACCES || errno == EPERM
                                  ? FileSystemError::Case::permissionDenied
                                  : FileSystemError::Case::other,
                              sourcePath);
    // The old picture goes only once the new one is safely in place, so a failed copy keeps it;
    // the copy appears under its name whole or not at all.
    QSaveFile output(directoryPath() + QLatin1Char('/') + filename);
    bool copied = output.open(QIODevice::WriteOnly);
    while (copied && !input->atEnd()) {
        const QByteArray chunk = input->read(1 << 16);
        copied = !chunk.isEmpty() && output.write(chunk) == chunk.size();
    }
    if (!copied || !output.commit())
        throw FileSystemError(FileSystemError::Case::other, sourcePath);
    removeAllExcept({filename});
    AppLog::info(LogCategory::general,
                 m_logLabel + QStringLiteral(" bg image installed: ") + filename);
    return filename;
}

void BackgroundImageStore::removeAll()
{
    removeAllExcept({});
}

void BackgroundImageStore::removeAllExcept(const QSet<QString>& spared)
{
    {
        QMutexLocker locker(&m_lock);
        m_images.clear();
    }
    QDir folder(directoryPath());
    const auto entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (spared.contains(entry.fileName()))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

bool BackgroundImageStore::adoptImage(const QString& sourcePath, const QString& filename)
{
    if (filename.isEmpty() || filename.contains(QLatin1Char('/')) || filename.startsWith(u'.'))
        return false;
    const QString destination = directoryPath() + QLatin1Char('/') + filename;
    if (QFileInfo(destination).isFile())
        return true;
    const QString temporary = directoryPath() + QStringLiteral("/.")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces)
                              + QStringLiteral(".tptmp");
    if (!QFile::copy(sourcePath, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    if (!QFile::rename(temporary, destination)) {
        QFile::remove(temporary);
        return QFileInfo(destination).isFile();
    }
    return true;
}
