#include "Infrastructure/Platform/ExtendedAttributes.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/ExtendedAttributeError.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

namespace {

#if defined(Q_OS_LINUX)
constexpr QLatin1StringView namespacePrefix("user.");
#else
constexpr QLatin1StringView namespacePrefix("");
#endif

constexpr qint64 maximumValueSize = 64 * 1024;

[[noreturn]] void fail(const char* operation, const QString& path, const QString& name)
{
    throw ExtendedAttributeError(errno, QString::fromLatin1(operation), path, name);
}

// "No such attribute", or a file system without attributes.
bool isMissingAttribute(int error)
{
#if defined(ENOATTR)
    if (error == ENOATTR)
        return true;
#endif
    return error == ENODATA || error == ENOTSUP;
}

} // namespace

QByteArray ExtendedAttributes::systemName(const QString& name)
{
    return QByteArray(namespacePrefix.data(), namespacePrefix.size()) + name.toUtf8();
}

qint64 ExtendedAttributes::size(const QString& path, const QString& name, Links links)
{
    const QByteArray file = FileNameBytes::fromText(path);
    const QByteArray key = systemName(name);
    const ssize_t result = links == Links::follow
                               ? ::getxattr(file.constData(), key.constData(), nullptr, 0)
                               : ::lgetxattr(file.constData(), key.constData(), nullptr, 0);
    if (result < 0)
        fail("getxattr", path, name);
    return result;
}

QByteArray ExtendedAttributes::read(const QString& path, const QString& name, qint64 capacity,
                                    Links links)
{
    const QByteArray file = FileNameBytes::fromText(path);
    const QByteArray key = systemName(name);
    QByteArray buffer(qsizetype(qBound<qint64>(0, capacity, maximumValueSize)), '\0');
    const ssize_t result =
        links == Links::follow
            ? ::getxattr(file.constData(), key.constData(), buffer.data(), size_t(buffer.size()))
            : ::lgetxattr(file.constData(), key.constData(), buffer.data(), size_t(buffer.size()));
    if (result < 0)
        fail("getxattr", path, name);
    buffer.truncate(qsizetype(result));
    return buffer;
}

QByteArray ExtendedAttributes::get(const QString& path, const QString& name, Links links)
{
    for (int attempt = 0;; ++attempt) {
        const qint64 length = size(path, name, links);
        try {
            return read(path, name, length, links);
        } catch (const ExtendedAttributeError& error) {
            // The value grew between the two calls; ask again.
            if (error.errorNumber() != ERANGE || attempt >= 3 || length >= maximumValueSize)
                throw;
        }
    }
}

std::optional<QByteArray> ExtendedAttributes::find(const QString& path, const QString& name,
                                                   Links links)
{
    const QByteArray file = FileNameBytes::fromText(path);
    const QByteArray key = systemName(name);
    char buffer[1024];
    const ssize_t result =
        links == Links::follow
            ? ::getxattr(file.constData(), key.constData(), buffer, sizeof buffer)
            : ::lgetxattr(file.constData(), key.constData(), buffer, sizeof buffer);
    if (result >= 0)
        return QByteArray(buffer, qsizetype(result));
    if (isMissingAttribute(errno))
        return std::nullopt;
    if (errno == ERANGE)
        return get(path, name, links);
    fail("getxattr", path, name);
}

void ExtendedAttributes::set(const QString& path, const QString& name, const QByteArray& value,
                             Links links)
{
    const QByteArray file = FileNameBytes::fromText(path);
    const QByteArray key = systemName(name);
    const size_t length = size_t(value.size());
    const int result =
        links == Links::follow
            ? ::setxattr(file.constData(), key.constData(), value.constData(), length, 0)
            : ::lsetxattr(file.constData(), key.constData(), value.constData(), length, 0);
    if (result != 0)
        fail("setxattr", path, name);
}

void ExtendedAttributes::remove(const QString& path, const QString& name, Links links)
{
    const QByteArray file = FileNameBytes::fromText(path);
    const QByteArray key = systemName(name);
    const int result = links == Links::follow ? ::removexattr(file.constData(), key.constData())
                                              : ::lremovexattr(file.constData(), key.constData());
    if (result != 0)
        fail("removexattr", path, name);
}

QStringList ExtendedAttributes::list(const QString& path, Links links)
{
    const QByteArray file = FileNameBytes::fromText(path);
    const auto call = [&](char* buffer, size_t size) {
        return links == Links::follow ? ::listxattr(file.constData(), buffer, size)
                                      : ::llistxattr(file.constData(), buffer, size);
    };
    QByteArray names;
    for (int attempt = 0;; ++attempt) {
        const ssize_t length = call(nullptr, 0);
        if (length < 0)
            fail("listxattr", path, QString());
        names.resize(qsizetype(length));
        const ssize_t result = call(names.data(), size_t(names.size()));
        if (result >= 0) {
            names.truncate(qsizetype(result));
            break;
        }
        if (errno != ERANGE || attempt >= 3)
            fail("listxattr", path, QString());
    }
    QStringList result;
    for (const QByteArray& entry : names.split('\0')) {
        if (entry.isEmpty() || !entry.startsWith(namespacePrefix.data()))
            continue;
        result.append(QString::fromUtf8(entry.mid(namespacePrefix.size())));
    }
    return result;
}
