#include "Infrastructure/Platform/ItemReference.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/BookmarkError.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QMutex>

#include <sys/stat.h>

namespace {

constexpr quint32 kMagic = 0x5450424b; // "TPBK"
constexpr quint8 kVersion = 1;

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
};

bool identityOf(const QString& path, FileIdentity& identity)
{
    struct stat info {};
    if (::stat(FileNameBytes::fromText(path).constData(), &info) != 0)
        return false;
    identity.device = static_cast<quint64>(info.st_dev);
    identity.inode = static_cast<quint64>(info.st_ino);
    return true;
}

QMutex& accessMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, int>& accessCounts()
{
    static QHash<QString, int> counts;
    return counts;
}

QString accessKey(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

QByteArray ItemReference::create(const QUrl& url, Scope scope)
{
    if (!url.isLocalFile())
        throw BookmarkError(BookmarkError::Case::notLocalFile, url.toString());
    const QString path = QDir::cleanPath(url.toLocalFile());
    FileIdentity identity;
    if (!QDir::isAbsolutePath(path) || !identityOf(path, identity))
        throw BookmarkError(BookmarkError::Case::itemNotFound, path);

    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << quint8(scope == Scope::withAccess ? 1 : 0) << path
        << identity.device << identity.inode;
    return data;
}

std::optional<QByteArray> ItemReference::createPreferringScope(const QUrl& url)
{
    // Saved tabs keep a folder that does not answer by its path alone rather than wait for it.
    if (url.isLocalFile()
        && PathProbe::kindWithin(url.toLocalFile()) == PathProbe::Kind::notAnswering)
        return std::nullopt;
    for (const Scope scope : {Scope::withAccess, Scope::none}) {
        try {
            return create(url, scope);
        } catch (const AppError&) {
        }
    }
    return std::nullopt;
}

QByteArray ItemReference::createScopedOrPlain(const QUrl& url)
{
    try {
        return create(url, Scope::withAccess);
    } catch (const AppError&) {
        return create(url, Scope::none);
    }
}

std::optional<QUrl> ItemReference::resolvePreferringScope(const QByteArray& data)
{
    for (const Scope scope : {Scope::withAccess, Scope::none}) {
        try {
            return resolve(data, scope).url;
        } catch (const AppError&) {
        }
    }
    return std::nullopt;
}

ItemReference::Resolution ItemReference::resolve(const QByteArray& data,
                                                                   Scope scope)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint8 version = 0;
    quint8 scoped = 0;
    QString path;
    FileIdentity stored;
    in >> magic >> version >> scoped >> path >> stored.device >> stored.inode;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion
        || !QDir::isAbsolutePath(path))
        throw BookmarkError(BookmarkError::Case::malformedData, {});
    if (scope == Scope::withAccess && scoped == 0)
        throw BookmarkError(BookmarkError::Case::scopeMissing, path);
    FileIdentity current;
    if (!identityOf(path, current))
        throw BookmarkError(BookmarkError::Case::itemNotFound, path);
    const bool stale = current.device != stored.device || current.inode != stored.inode;
    return {QUrl::fromLocalFile(path), stale};
}

std::optional<QString> ItemReference::storedPath(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint8 version = 0;
    quint8 scoped = 0;
    QString path;
    in >> magic >> version >> scoped >> path;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion
        || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return path;
}

bool ItemReference::startAccessing(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    QMutexLocker lock(&accessMutex());
    ++accessCounts()[accessKey(url)];
    return true;
}

void ItemReference::stopAccessing(const QUrl& url)
{
    QMutexLocker lock(&accessMutex());
    auto it = accessCounts().find(accessKey(url));
    if (it == accessCounts().end())
        return;
    if (--it.value() <= 0)
        accessCounts().erase(it);
}

int ItemReference::openAccessCount(const QUrl& url)
{
    QMutexLocker lock(&accessMutex());
    return accessCounts().value(accessKey(url));
}
