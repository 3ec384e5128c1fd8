#include "Infrastructure/FileSystem/MountedVolumes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

TEST(MountedVolumes, ListsBrowsableVolumesOnceSkippingHiddenAndSystemMounts)
{
    auto dir = TestSupport::makeScratchDir();
    const QString table = dir->filePath(QStringLiteral("mountinfo"));
    TestSupport::writeFile(table, "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                                  "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                                  "29 28 0:26 / /run/user/1000 rw,nosuid - tmpfs tmpfs rw\n"
                                  "31 28 8:17 / /media/me/Backup rw - ext4 /dev/sdb1 rw\n"
                                  "32 28 8:18 / /media/me/.snapshots rw - ext4 /dev/sdb2 rw\n"
                                  "33 31 8:17 / /media/me/Backup rw - ext4 /dev/sdb1 rw\n");
    EXPECT_EQ(MountedVolumes::urls(table),
              (QList<QUrl>{QUrl::fromLocalFile("/"), QUrl::fromLocalFile("/media/me/Backup")}));
    EXPECT_TRUE(MountedVolumes::urls(dir->filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_FALSE(MountedVolumes::name(QUrl::fromLocalFile("/")).isEmpty());
}
