#include "Infrastructure/Platform/TrashDirectorySizes.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/PosixError.h"
#include "Infrastructure/Platform/DescriptorContents.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex& changes()
{
    static std::mutex mutex;
    return mutex;
}

QByteArray fileOf(const QString& trash)
{
    return FileNameBytes::fromText(trash) + "/directorysizes";
}

QByteArray readAll(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return {};
    const std::optional<QByteArray> contents = descriptorContents(descriptor);
    ::close(descriptor);
    return contents.value_or(QByteArray());
}

// Replaces the file with `entries` through a temporary beside it; none left when it fails.
void write(const QByteArray& file, const QList<TrashDirectorySizes::Entry>& entries)
{
    if (entries.isEmpty()) {
        ::unlink(file.constData());
        return;
    }
    QByteArray pattern = file + ".XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        return;
    const QByteArray contents = TrashDirectorySizes::format(entries);
    bool written = ::fchmod(descriptor, 0600) == 0;
    for (qsizetype done = 0; written && done < contents.size();) {
        const ssize_t count =
            ::write(descriptor, contents.constData() + done, size_t(contents.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += count > 0 ? count : 0;
    }
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(pattern.constData(), file.constData()) != 0)
        ::unlink(pattern.constData());
}

template <typename Change> void change(const QString& trash, Change edit)
{
    const std::lock_guard lock(changes());
    const QByteArray file = fileOf(trash);
    QList<TrashDirectorySizes::Entry> entries = TrashDirectorySizes::parse(readAll(file));
    if (edit(entries))
        write(file, entries);
}

} // namespace

namespace TrashDirectorySizes {

QList<Entry> parse(const QByteArray& contents)
{
    QList<Entry> entries;
    for (const QByteArray& line : contents.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3 || fields[2].isEmpty())
            continue;
        bool sizeOk = false;
        bool timeOk = false;
        const qint64 size = fields[0].toLongLong(&sizeOk);
        const qint64 modified = fields[1].toLongLong(&timeOk);
        if (sizeOk && timeOk)
            entries.append({size, modified, QByteArray::fromPercentEncoding(fields[2])});
    }
    return entries;
}

QByteArray format(const QList<Entry>& entries)
{
    QByteArray contents;
    for (const Entry& entry : entries)
        contents += QByteArray::number(entry.size) + ' ' + QByteArray::number(entry.modified) + ' '
                    + entry.name.toPercentEncoding() + '\n';
    return contents;
}

void add(const QString& trash, const QString& trashedPath, const QString& infoPath)
{
    const QByteArray item = FileNameBytes::fromText(trashedPath);
    struct stat record {};
    if (::stat(FileNameBytes::fromText(infoPath).constData(), &record) != 0)
        return;
    const qint64 size = diskUsage(item);
    const QByteArray name = item.mid(item.lastIndexOf('/') + 1);
    change(trash, [&](QList<Entry>& entries) {
        entries.removeIf([&](const Entry& entry) { return entry.name == name; });
        entries.append({size, qint64(record.st_mtim.tv_sec), name});
        return true;
    });
}

void remove(const QString& trash, const QString& name)
{
    const QByteArray bytes = FileNameBytes::fromText(name);
    change(trash, [&](QList<Entry>& entries) {
        return entries.removeIf([&](const Entry& entry) { return entry.name == bytes; }) > 0;
    });
}

qint64 diskUsage(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return 0;
    qint64 total = qint64(info.st_blocks) * 512;
    if (!S_ISDIR(info.st_mode))
        return total;
    try {
        for (const QByteArray& name : DirectoryEntries::names(path))
            total += diskUsage(DirectoryEntries::join(path, name));
    } catch (const PosixError&) {
    }
    return total;
}

} // namespace TrashDirectorySizes
