#include "Infrastructure/FileSystem/CurrentMountTable.h"

#include "Support/SilentMount.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

bool listed(const QString& mountPoint)
{
    const std::shared_ptr<const QList<MountEntry>> entries = CurrentMountTable::entries();
    if (!entries)
        return false;
    for (const MountEntry& entry : *entries)
        if (entry.mountPoint == mountPoint)
            return true;
    return false;
}

} // namespace

// The table read once is read again after a mount and after an unmount.
TEST(CurrentMountTable, FollowsMountsAndUnmounts)
{
    const auto dir = TestSupport::makeScratchDir();
    const QString point = dir->filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(CurrentMountTable::entries());
    EXPECT_TRUE(listed(QStringLiteral("/")));
    EXPECT_FALSE(listed(point));
    auto mount = std::make_unique<SilentMount>(point);
    ASSERT_TRUE(mount->mounted());
    EXPECT_TRUE(listed(point));
    mount.reset();
    EXPECT_FALSE(listed(point));
}
