#include "Infrastructure/Platform/UserSetting.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class UserSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(scratch->filePath("defaults.json"));
    }

    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<UserDefaults> defaults;
};

// Typed numbers are stored as typed; readers clamp, so no stored value breaks a layout.
TEST_F(UserSettingTest, NumbersAreClampedOnReadAndStoredAsGiven)
{
    struct Case {
        QVariant stored;
        double read;
        double shown;
    };
    const Case cases[] = {
        {QVariant(), 13, 13},
        {QVariant(0.0), 9, 0},
        {QVariant(10000.0), 24, 10000},
        {QVariant(17.5), 17.5, 17.5},
        {QVariant(QStringLiteral("15")), 13, 13}, // a text where a number belongs
        {QVariant(true), 13, 13},
    };
    for (const Case& c : cases) {
        defaults->set(Setting::filePanelFontSize.key, c.stored);
        EXPECT_EQ(UserSetting::number(Setting::filePanelFontSize, *defaults), c.read)
            << c.stored.toString().toStdString();
        EXPECT_EQ(UserSetting::storedNumber(Setting::filePanelFontSize, *defaults), c.shown);
    }
    EXPECT_TRUE(UserSetting::set(Setting::filePanelFontSize, 40, *defaults));
    EXPECT_EQ(defaults->object(Setting::filePanelFontSize.key), QVariant(40.0));
    EXPECT_FALSE(UserSetting::set(Setting::filePanelFontSize,
                                  std::numeric_limits<double>::infinity(), *defaults));
    EXPECT_FALSE(UserSetting::set(Setting::filePanelFontSize, QStringLiteral("big"), *defaults));
    EXPECT_EQ(defaults->object(Setting::filePanelFontSize.key), QVariant(40.0));
}

TEST_F(UserSettingTest, WrongTypesAndUnknownChoicesReadAsTheDefault)
{
    defaults->set(Setting::showFolderSizesInList.key, QStringLiteral("true"));
    EXPECT_FALSE(UserSetting::flag(Setting::showFolderSizesInList, *defaults));
    defaults->set(Setting::showFolderSizesInList.key, true);
    EXPECT_TRUE(UserSetting::flag(Setting::showFolderSizesInList, *defaults));

    const std::pair<QVariant, QString> choices[] = {
        {QVariant(), QStringLiteral("hidden")},
        {QStringLiteral("shown"), QStringLiteral("shown")},
        {QStringLiteral("Shown"), QStringLiteral("hidden")},
        {QVariant(1.0), QStringLiteral("hidden")},
    };
    for (const auto& [stored, read] : choices) {
        defaults->set(Setting::menuBarVisibility.key, stored);
        EXPECT_EQ(UserSetting::text(Setting::menuBarVisibility, *defaults), read);
    }
    EXPECT_FALSE(
        UserSetting::set(Setting::menuBarVisibility, QStringLiteral("sometimes"), *defaults));

    // Colours are texts; their readers decide what an unreadable one means.
    defaults->set(Setting::focusColor.key, QStringLiteral("teal"));
    EXPECT_EQ(UserSetting::text(Setting::focusColor, *defaults), QStringLiteral("teal"));
    defaults->set(Setting::focusColor.key, 3.0);
    EXPECT_EQ(UserSetting::text(Setting::focusColor, *defaults), QStringLiteral("system"));

    // Writes store the setting's own type.
    ASSERT_TRUE(UserSetting::set(Setting::showLocationTrash, 1, *defaults));
    EXPECT_EQ(defaults->object(Setting::showLocationTrash.key)->typeId(), QMetaType::Bool);
}

} // namespace
