#include "Domain/Models/FileAttributes.h"
#include "Domain/Models/POSIXPermissions.h"

#include <gtest/gtest.h>

TEST(POSIXPermissions, FromModeKeepsTwelveBits)
{
    const POSIXPermissions setuid = POSIXPermissions::from(0104755);
    EXPECT_EQ(setuid.mode, 04755);
    EXPECT_EQ(setuid.owner, (RWX{true, true, true}));
    EXPECT_EQ(setuid.group, (RWX{true, false, true}));
    EXPECT_EQ(setuid.others, (RWX{true, false, true}));
    EXPECT_EQ(setuid.symbolicString(), QStringLiteral("rwxr-xr-x"));

    const POSIXPermissions none = POSIXPermissions::from(0);
    EXPECT_EQ(none, POSIXPermissions{});
    EXPECT_EQ(none.symbolicString(), QStringLiteral("---------"));
    EXPECT_EQ(POSIXPermissions::from(0640).symbolicString(), QStringLiteral("rw-r-----"));
    EXPECT_EQ(POSIXPermissions::from(01777).symbolicString(), QStringLiteral("rwxrwxrwx"));
}

TEST(POSIXPermissions, SettingOneBit)
{
    struct Case {
        std::uint16_t mode;
        PermissionWho who;
        PermissionBit bit;
        bool value;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {0644, PermissionWho::group, PermissionBit::write, true, 0664},
        {0644, PermissionWho::group, PermissionBit::write, false, 0644},
        {04755, PermissionWho::owner, PermissionBit::execute, false, 04655},
        {04755, PermissionWho::others, PermissionBit::write, true, 04757},
        {0, PermissionWho::owner, PermissionBit::read, true, 0400},
        {07777, PermissionWho::others, PermissionBit::execute, false, 07776},
    };
    for (const Case& c : cases) {
        const POSIXPermissions permissions = POSIXPermissions::from(c.mode);
        EXPECT_EQ(permissions.settingBit(c.who, c.bit, c.value), c.expected) << std::oct << c.mode;
        EXPECT_EQ(permissions.mode, c.mode); // the value itself is unchanged
    }
    for (PermissionWho who : {PermissionWho::owner, PermissionWho::group, PermissionWho::others})
        EXPECT_EQ(fromRaw<PermissionWho>(rawName(who)), who);
    EXPECT_EQ(fromRaw<PermissionBit>(QStringLiteral("execute")), PermissionBit::execute);
    EXPECT_EQ(fromRaw<PermissionBit>(QStringLiteral("Execute")), std::nullopt);
}

TEST(FileAttributes, ApplyingAToggleChangesOnlyItsField)
{
    FileAttributes attributes;
    attributes.url = QUrl::fromLocalFile(QStringLiteral("/data/a"));
    attributes.posix = POSIXPermissions::from(04755);
    attributes.ownerName = QStringLiteral("ada");

    const FileAttributes writable = attributes.applying(
        FileAttributeToggle::permission(PermissionWho::others, PermissionBit::write, true));
    EXPECT_EQ(writable.posix, POSIXPermissions::from(04757));
    EXPECT_EQ(writable.ownerName, attributes.ownerName);

    EXPECT_TRUE(attributes.applying(FileAttributeToggle::locked(true)).isLocked);
    EXPECT_TRUE(attributes.applying(FileAttributeToggle::hidden(true)).isHidden);
    const FileAttributes extension =
        attributes.applying(FileAttributeToggle::hiddenExtension(true));
    EXPECT_TRUE(extension.hasHiddenExtension);
    EXPECT_NE(extension, attributes);
    EXPECT_EQ(attributes.applying(FileAttributeToggle::hidden(false)), attributes);
}
