/*
 * Checks how `FileOwnership` turns user and group ids into names and how it reads a file's locked
 * state. Names are compared with the system's own user database. The lock test sets the immutable
 * flag through a helper, gathers its answers, clears the flag and only then checks them; without
 * the needed capability it skips that part.
 */
#include "Infrastructure/FileSystem/FileOwnership.h"

#include "Support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Sets or clears the immutable flag; false when this process may not (it needs a capability).
bool setImmutable(const QString& path, bool value)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // The flags are read first and only the immutable bit is changed, so the file's other flags
    // survive. If the read fails, `ok` keeps the write from happening.
    flags = value ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

} // namespace

TEST(FileOwnership, NamesFromTheDatabasesOrTheNumber)
{
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(FileOwnership::userName(::getuid()), QString::fromLocal8Bit(me->pw_name));
    // An id without an entry is shown as its number. 3999999999 is above 2147483647, so a
    // conversion through a signed 32-bit number would show up as a negative value.
    EXPECT_EQ(FileOwnership::userName(3999999999u), QStringLiteral("uid=3999999999"));
    EXPECT_EQ(FileOwnership::groupName(3999999998u), QStringLiteral("gid=3999999998"));
    EXPECT_FALSE(FileOwnership::groupName(::getgid()).startsWith(QStringLiteral("gid=")));
}

TEST(FileOwnership, ImmutableFlagIsTheLockedState)
{
    const auto dir = TestSupport::makeScratchDir();
    const QString file = dir->filePath(QStringLiteral("a.txt"));
    const QString link = dir->filePath(QStringLiteral("link"));
    TestSupport::writeFile(file, "x");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_FALSE(FileOwnership::isImmutable(file));
    EXPECT_FALSE(FileOwnership::isImmutable(dir->filePath(QStringLiteral("missing"))));

    if (!setImmutable(file, true))
        GTEST_SKIP() << "setting the immutable flag needs CAP_LINUX_IMMUTABLE";
    const bool locked = FileOwnership::isImmutable(file);
    const bool linkLocked = FileOwnership::isImmutable(link);
    // The flag is cleared before any check, because an immutable file cannot be deleted and would
    // keep the scratch folder from being removed.
    ASSERT_TRUE(setImmutable(file, false));
    EXPECT_TRUE(locked);
    EXPECT_FALSE(linkLocked); // the link itself carries no flags
}
