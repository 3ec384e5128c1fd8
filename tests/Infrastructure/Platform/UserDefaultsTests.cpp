#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    defaults.set("huge", 1e300);
    defaults.set("tiny", -1e19);
    EXPECT_EQ(defaults.integer("text", -1), -1);
    EXPECT_EQ(defaults.integer("huge", -1), -1);
    EXPECT_EQ(defaults.integer("tiny", -1), -1);
    EXPECT_EQ(defaults.integer("number", -1), 3);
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

namespace {

// Makes `folder` refuse new entries, even to root, while the object lives.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder)
        : m_folder(folder)
    {
        m_pinned = setImmutable(true);
        if (!m_pinned)
            ::chmod(QFile::encodeName(m_folder).constData(), 0555);
    }
    ~ReadOnlyFolder()
    {
        if (m_pinned)
            setImmutable(false);
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }

private:
    bool setImmutable(bool on)
    {
        const int descriptor = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY);
        if (descriptor < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(descriptor);
        return done;
    }

    QString m_folder;
    bool m_pinned = false;
};

} // namespace

TEST(UserDefaults, AFailedWriteIsReportedOnceAndTheValuesStayReadable)
{
    auto dir = TestSupport::makeScratchDir();
    struct Case {
        const char* label;
        QString path;
        bool readOnlyFolder;
    };
    const Case cases[] = {
        {"read-only folder", dir->path() + "/config/defaults.json", true},
        {"folder is a file", dir->path() + "/blocker/defaults.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UserDefaults defaults(c.path);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (c.readOnlyFolder) {
            readOnly = std::make_unique<ReadOnlyFolder>(QFileInfo(c.path).path());
        } else {
            QDir(QFileInfo(c.path).path()).removeRecursively();
            TestSupport::writeFile(QFileInfo(c.path).path(), "a file where the folder goes");
        }
        QSignalSpy failures(&defaults, &UserDefaults::writeFailed);
        defaults.set("sidebarFontSize", 14);
        // Written a moment after the change, without a call to sync.
        ASSERT_TRUE(failures.wait(10000));
        EXPECT_TRUE(failures.first().first().toString().contains(c.path));
        defaults.set("sidebarFontSize", 15);
        defaults.sync();
        EXPECT_EQ(failures.size(), 1);
        EXPECT_EQ(defaults.integer("sidebarFontSize"), 15);
    }
}
