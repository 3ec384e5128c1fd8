#include "Infrastructure/FileSystem/FileOwnership.h"

#include "Domain/Support/FileNameBytes.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

QString FileOwnership::userName(uid_t uid)
{
    QByteArray buffer(1024, '\0');
    for (;;) {
        passwd record{};
        passwd* result = nullptr;
        const int error = ::getpwuid_r(uid, &record, buffer.data(), size_t(buffer.size()), &result);
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (error == 0 && result && result->pw_name)
            return FileNameBytes::toText(result->pw_name);
        return QStringLiteral("uid=") + QString::number(uid);
    }
}

QString FileOwnership::groupName(gid_t gid)
{
    QByteArray buffer(1024, '\0');
    for (;;) {
        group record{};
        group* result = nullptr;
        const int error = ::getgrgid_r(gid, &record, buffer.data(), size_t(buffer.size()), &result);
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (error == 0 && result && result->gr_name)
            return FileNameBytes::toText(result->gr_name);
        return QStringLiteral("gid=") + QString::number(gid);
    }
}

bool FileOwnership::isImmutable(const QString& path)
{
    const QByteArray file = FileNameBytes::fromText(path);
    struct stat info {};
    if (::lstat(file.constData(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return false;
    const int fd =
        ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return ok && (flags & FS_IMMUTABLE_FL) != 0;
}
