#include "Infrastructure/FileSystem/HiddenFileList.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/FileAttributesError.h"
#include "Infrastructure/Platform/DescriptorContents.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 maximumListSize = 1024 * 1024;

QString listPath(const QString& folderPath)
{
    return folderPath + QStringLiteral("/.hidden");
}

void writeAtomically(const QString& target, const QByteArray& contents)
{
    QByteArray pattern = FileNameBytes::fromText(target) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw FileAttributesError::fromErrno(errno, EIO, target);
    auto fail = [&](int errorNumber) {
        ::close(fd);
        ::unlink(pattern.constData());
        throw FileAttributesError::fromErrno(errorNumber, EIO, target);
    };
    for (qsizetype written = 0; written < contents.size();) {
        const ssize_t count =
            ::write(fd, contents.constData() + written, size_t(contents.size() - written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        written += count;
    }
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        ::unlink(pattern.constData());
        throw FileAttributesError::fromErrno(errno, EIO, target);
    }
    if (::rename(pattern.constData(), FileNameBytes::fromText(target).constData()) != 0) {
        const int errorNumber = errno;
        ::unlink(pattern.constData());
        throw FileAttributesError::fromErrno(errorNumber, EIO, target);
    }
}

// The list's lines as stored: bytes, so that names which are not valid text survive a rewrite.
// None when the folder has no list. A list that exists but cannot be read throws: rewritten from
// nothing, it would lose every name in it.
QList<QByteArray> storedLines(const QString& target)
{
    const int fd = ::open(FileNameBytes::fromText(target).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        throw FileAttributesError(FileAttributesError::Case::hiddenListUnreadable, errno, target);
    }
    const std::optional<QByteArray> contents = descriptorContents(fd);
    const int error = errno;
    ::close(fd);
    if (!contents)
        throw FileAttributesError(FileAttributesError::Case::hiddenListUnreadable, error, target);
    return nonEmptyLines(*contents);
}

} // namespace

QStringList HiddenFileList::names(const QString& folderPath)
{
    QList<QByteArray> lines;
    try {
        lines = storedLines(listPath(folderPath));
    } catch (const FileAttributesError&) {
        return {};
    }
    QStringList names;
    names.reserve(lines.size());
    for (const QByteArray& line : lines)
        names.append(FileNameBytes::toText(line));
    return names;
}

bool HiddenFileList::isHidden(const QString& itemPath)
{
    const QFileInfo info(itemPath);
    const QString name = info.fileName();
    return name.startsWith(u'.') || names(info.absolutePath()).contains(name);
}

void HiddenFileList::setListed(const QString& itemPath, bool listed)
{
    const QFileInfo info(itemPath);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    const QString target = listPath(folder);
    // A name with a line break cannot be listed; a list beyond the read limit would be cut short.
    if (name.contains(u'\n'))
        throw FileAttributesError::fromErrno(EINVAL, EINVAL, itemPath);
    struct stat listInfo {};
    if (::stat(FileNameBytes::fromText(target).constData(), &listInfo) == 0
        && listInfo.st_size > maximumListSize)
        throw FileAttributesError::fromErrno(EFBIG, EFBIG, target);
    const QByteArray entry = FileNameBytes::fromText(name);
    QList<QByteArray> current = storedLines(target);
    if (listed == current.contains(entry))
        return;
    if (listed)
        current.append(entry);
    else
        current.removeAll(entry);

    if (current.isEmpty()) {
        if (::unlink(FileNameBytes::fromText(target).constData()) != 0 && errno != ENOENT)
            throw FileAttributesError::fromErrno(errno, EIO, target);
        return;
    }
    writeAtomically(target, current.join('\n') + '\n');
}
