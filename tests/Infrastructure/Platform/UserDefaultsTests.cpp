#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(UserDefaults, ValuesKeepTheirKindAcrossAReopen)
{
    auto dir = TestSupport::makeScratchDir();
    const QString path = dir->path() + "/defaults.json";
    {
        UserDefaults defaults(path);
        defaults.set("sidebarFontSize", 13);
        defaults.set("rightSidebarWidth", 280.5);
        defaults.set("pathBarPosition", "bottom");
        defaults.set("numberLikeText", "42");
        defaults.set("showHiddenFiles", true);
        defaults.set("sidebarSectionOrder", QStringList{"favorites", "locations"});
    }
    UserDefaults reopened(path);
    const auto typeOf = [&](const char* key) { return reopened.object(key)->typeId(); };
    EXPECT_EQ(reopened.integer("sidebarFontSize"), 13);
    EXPECT_NE(typeOf("sidebarFontSize"), QMetaType::QString);
    EXPECT_DOUBLE_EQ(reopened.number("rightSidebarWidth"), 280.5);
    EXPECT_EQ(typeOf("pathBarPosition"), QMetaType::QString);
    EXPECT_EQ(typeOf("numberLikeText"), QMetaType::QString);
    EXPECT_EQ(reopened.string("numberLikeText"), "42");
    EXPECT_EQ(typeOf("showHiddenFiles"), QMetaType::Bool);
    EXPECT_TRUE(reopened.boolean("showHiddenFiles"));
    EXPECT_EQ(reopened.object("sidebarSectionOrder")->toStringList(),
              (QStringList{"favorites", "locations"}));
    EXPECT_FALSE(reopened.contains("neverWritten"));
    EXPECT_EQ(reopened.string("neverWritten", "fallback"), "fallback");
}

TEST(UserDefaults, ChangedIsEmittedOnlyForRealChanges)
{
    auto dir = TestSupport::makeScratchDir();
    UserDefaults defaults(dir->path() + "/defaults.json");
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    defaults.set("tabBarFontSize", 12);
    defaults.set("tabBarFontSize", 12);
    defaults.set("tabBarFontSize", 12.0);
    defaults.set("tabBarFontSize", 14);
    defaults.remove("tabBarFontSize");
    defaults.remove("tabBarFontSize");
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), "tabBarFontSize");
}

TEST(UserDefaults, TypedReadsConvertOnlyObviousValues)
{
    auto dir = TestSupport::makeScratchDir();
    UserDefaults defaults(dir->path() + "/defaults.json");
    defaults.set("text", "abc");
    defaults.set("yes", "YES");
    defaults.set("count", "17");
    defaults.set("number", 3);
    EXPECT_EQ(defaults.integer("text", -1), -1);
    EXPECT_TRUE(defaults.boolean("yes"));
    EXPECT_EQ(defaults.integer("count"), 17);
    EXPECT_EQ(defaults.string("number"), "3");
    EXPECT_FALSE(defaults.boolean("text", false));
}

TEST(UserDefaults, ADamagedFileIsKeptAsideAndNeverOverwritten)
{
    auto dir = TestSupport::makeScratchDir();
    const QString path = dir->path() + "/defaults.json";
    TestSupport::writeFile(path, "{ not json");
    {
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.contains("anything"));
        defaults.set("sidebarFontSize", 13);
    }
    const QStringList aside = QDir(dir->path()).entryList({"defaults.json.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir->path() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{ not json");
    EXPECT_EQ(UserDefaults(path).integer("sidebarFontSize"), 13);
}
