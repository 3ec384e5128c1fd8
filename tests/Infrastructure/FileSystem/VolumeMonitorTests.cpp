#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/FileSystem/VolumeError.h"
#include "Infrastructure/FileSystem/VolumeMonitor.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>

namespace {

const QByteArray baseTable =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=123k\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
    "29 28 0:26 / /run/user/1000 rw,nosuid - tmpfs tmpfs rw,size=4k\n"
    "30 28 254:2 / /home rw,relatime shared:2 master:1 - xfs /dev/vdb1 rw\n";

QByteArray withLine(const QByteArray& table, const QByteArray& line)
{
    return table + line + '\n';
}

} // namespace

TEST(MountTable, ParsesFieldsOptionalTagsAndEscapedPaths)
{
    const QList<MountEntry> entries = MountTable::parse(
        baseTable
        + "41 28 8:17 /sub /run/media/ann/My\\040Disk\\134x rw shared:9 - exfat /dev/sdb1 rw\n"
          "garbage line\n"
          "42 28 8:18 / /mnt/short rw -\n");
    ASSERT_EQ(entries.size(), 6);
    const MountEntry& disk = entries[5];
    EXPECT_EQ(disk.mountID, 41);
    EXPECT_EQ(disk.parentID, 28);
    EXPECT_EQ(disk.device, QStringLiteral("8:17"));
    EXPECT_EQ(disk.root, QStringLiteral("/sub"));
    EXPECT_EQ(disk.mountPoint, QStringLiteral("/run/media/ann/My Disk\\x"));
    EXPECT_EQ(disk.fileSystemType, QStringLiteral("exfat"));
    EXPECT_EQ(disk.source, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(entries[4].mountPoint, QStringLiteral("/home"));
    EXPECT_EQ(entries[4].fileSystemType, QStringLiteral("xfs"));
}

TEST(MountTable, TellsVolumesFromSystemMounts)
{
    struct Case {
        const char* mountPoint;
        const char* type;
        bool volume;
    } cases[] = {
        {"/", "ext4", true},
        {"/home", "btrfs", true},
        {"/media/ann/USB", "vfat", true},
        {"/run/media/ann/USB", "exfat", true},
        {"/mnt/share", "nfs4", true},
        {"/home/ann/remote", "fuse.sshfs", true},
        {"/run/user/1000", "tmpfs", false},
        {"/run/docker/netns", "ext4", false},
        {"/proc", "proc", false},
        {"/sys/fs/cgroup", "cgroup2", false},
        {"/dev/shm", "tmpfs", false},
        {"/snap/core/1", "squashfs", false},
        {"/snapshots", "ext4", true},
    };
    for (const Case& c : cases) {
        MountEntry entry;
        entry.mountPoint = QString::fromLatin1(c.mountPoint);
        entry.fileSystemType = QString::fromLatin1(c.type);
        EXPECT_EQ(MountTable::isVolume(entry), c.volume) << c.mountPoint;
    }
}

TEST(MountTable, DiffFindsMountsUnmountsAndRenamesOfVolumesOnly)
{
    const QList<MountEntry> before = MountTable::parse(
        withLine(baseTable, "50 28 8:17 / /media/ann/OLD rw - vfat /dev/sdb1 rw"));

    EXPECT_TRUE(MountTable::diff(before, before).isEmpty());

    // Pseudo mounts come and go unseen.
    const QList<MountEntry> withPseudo = MountTable::parse(
        withLine(withLine(baseTable, "50 28 8:17 / /media/ann/OLD rw - vfat /dev/sdb1 rw"),
                 "60 28 0:40 / /run/user/1001 rw - tmpfs tmpfs rw"));
    EXPECT_TRUE(MountTable::diff(before, withPseudo).isEmpty());

    const QList<MountEntry> plugged =
        MountTable::parse(withLine(baseTable, "50 28 8:17 / /media/ann/OLD rw - vfat /dev/sdb1 rw")
                          + "51 28 8:33 / /media/ann/CARD rw - exfat /dev/sdc1 rw\n");
    MountTableChange change = MountTable::diff(before, plugged);
    ASSERT_EQ(change.mounted.size(), 1);
    EXPECT_EQ(change.mounted[0].mountPoint, QStringLiteral("/media/ann/CARD"));
    EXPECT_TRUE(change.unmounted.isEmpty());
    EXPECT_TRUE(change.renamed.isEmpty());

    change = MountTable::diff(plugged, before);
    ASSERT_EQ(change.unmounted.size(), 1);
    EXPECT_EQ(change.unmounted[0].source, QStringLiteral("/dev/sdc1"));
    EXPECT_TRUE(change.mounted.isEmpty());

    // Renamed: remounted under the new label, with a new mount ID.
    const QList<MountEntry> renamed = MountTable::parse(
        withLine(baseTable, "52 28 8:17 / /media/ann/NEW rw - vfat /dev/sdb1 rw"));
    change = MountTable::diff(before, renamed);
    ASSERT_EQ(change.renamed.size(), 1);
    EXPECT_EQ(change.renamed[0].first.mountPoint, QStringLiteral("/media/ann/OLD"));
    EXPECT_EQ(change.renamed[0].second.mountPoint, QStringLiteral("/media/ann/NEW"));
    EXPECT_TRUE(change.mounted.isEmpty());
    EXPECT_TRUE(change.unmounted.isEmpty());
}

TEST(VolumeMonitor, CallsOnceForEachChangeOfTheVolumesWhileWatching)
{
    auto scratch = TestSupport::makeScratchDir();
    const QString table = scratch->path() + QStringLiteral("/mountinfo");
    TestSupport::writeFile(table, baseTable);

    VolumeMonitor monitor(table);
    int changes = 0;
    monitor.setOnChange([&] { ++changes; });
    monitor.checkMountTable();
    EXPECT_EQ(changes, 0) << "not watching yet";

    monitor.start();
    monitor.start();
    EXPECT_TRUE(monitor.isWatching());
    monitor.checkMountTable();
    EXPECT_EQ(changes, 0) << "nothing changed";

    TestSupport::writeFile(table,
                           withLine(baseTable, "50 28 8:17 / /media/a/X rw - vfat /dev/sdb1 rw"));
    monitor.checkMountTable();
    EXPECT_EQ(changes, 1);
    TestSupport::writeFile(table,
                           withLine(baseTable, "51 28 8:17 / /media/a/Y rw - vfat /dev/sdb1 rw"));
    monitor.checkMountTable();
    EXPECT_EQ(changes, 2);
    TestSupport::writeFile(table,
                           withLine(baseTable, "51 28 0:50 / /run/user/5 rw - tmpfs tmpfs rw"));
    monitor.checkMountTable();
    EXPECT_EQ(changes, 3) << "the volume left";
    TestSupport::writeFile(table,
                           withLine(baseTable, "52 28 0:51 / /run/user/6 rw - tmpfs tmpfs rw"));
    monitor.checkMountTable();
    EXPECT_EQ(changes, 3);

    monitor.stop();
    TestSupport::writeFile(table, baseTable + "53 28 8:49 / /media/a/Z rw - vfat /dev/sdd1 rw\n");
    monitor.checkMountTable();
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(monitor.isWatching());
}

TEST(VolumeMonitor, EjectableRule)
{
    using Traits = VolumeMonitor::Traits;
    struct Case {
        Traits traits;
        bool ejectable;
    } cases[] = {
        {{true, true, false, true}, false},
        {{std::nullopt, true, std::nullopt, false}, true},
        {{true, std::nullopt, true, false}, true},
        {{false, false, false, false}, true},
        {{false, false, true, false}, false},
        {{std::nullopt, std::nullopt, std::nullopt, false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeMonitor::isEjectable(c.traits), c.ejectable);
}

TEST(VolumeMonitor, CapacityAndEjectOfTheLocalDisk)
{
    auto scratch = TestSupport::makeScratchDir();
    const std::optional<VolumeMonitor::CapacityInfo> capacity =
        VolumeMonitor::capacityInfo(QUrl::fromLocalFile(scratch->path()));
    ASSERT_TRUE(capacity.has_value());
    EXPECT_GT(capacity->total, 0);
    EXPECT_LE(capacity->free, capacity->total);

    EXPECT_FALSE(VolumeMonitor::isEjectable(QUrl::fromLocalFile(QStringLiteral("/"))));
    try {
        VolumeMonitor::eject(QUrl::fromLocalFile(QStringLiteral("/"))).waitForFinished();
        FAIL() << "ejected the root file system";
    } catch (const VolumeError& error) {
        EXPECT_EQ(error.errorCase(), VolumeError::Case::notEjectable);
        EXPECT_FALSE(error.description().isEmpty());
    }
}
