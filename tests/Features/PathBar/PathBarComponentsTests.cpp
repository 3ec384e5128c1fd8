#include "Features/PathBar/ViewModels/PathBarComponents.h"
#include "Features/PathBar/ViewModels/SpringLoadController.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using PathBarComponents::Component;
const QUrl home = QUrl::fromLocalFile("/home/ada");
const QList<CloudStorageProvider> providers{
    {QUrl::fromLocalFile("/home/ada/Nextcloud"), "Nextcloud (ada@cloud.example.org)"},
    {QUrl::fromLocalFile("/home/ada/Nextcloud/Shared/"), "Nextcloud (team@cloud.example.org)"},
    {QUrl::fromLocalFile("/run/user/1000/gvfs/google-drive:host=gmail.com,user=ada"),
     "Google Drive (ada@gmail.com)"},
};

QStringList describe(const QList<Component>& components)
{
    QStringList result;
    for (const Component& c : components) {
        switch (c.kind) {
        case Component::Kind::normal:
            result << c.name;
            break;
        case Component::Kind::home:
            result << "~";
            break;
        case Component::Kind::collapsedToggle:
            result << ">>";
            break;
        }
    }
    return result;
}

QStringList chips(const char* path, bool expanded)
{
    return describe(PathBarComponents::components(QUrl::fromLocalFile(path), expanded, home, "Disk",
                                                  providers));
}

// Every character 10 points wide, "…" 5.
double tenPerCharacter(const QString& text)
{
    return 10.0 * text.size() - 5.0 * text.count(QChar(0x2026));
}

} // namespace

TEST(PathBarComponents, ChipsByArea)
{
    EXPECT_EQ(chips("/usr/share", false), QStringList({"Disk", "usr", "share"}));
    EXPECT_EQ(chips("/home/ada", false), QStringList({">>", "~"}));
    EXPECT_EQ(chips("/home/ada", true), QStringList({"Disk", "home", "~"}));
    EXPECT_EQ(chips("/home/ada/Documents/Projects/", false),
              QStringList({">>", "~", "Documents", "Projects"}));
    // Below a provider's folder its named chip is the root; the innermost provider wins.
    EXPECT_EQ(chips("/home/ada/Nextcloud/Work/", false),
              QStringList({">>", "Nextcloud (ada@cloud.example.org)", "Work"}));
    EXPECT_EQ(chips("/home/ada/Nextcloud/Work", true),
              QStringList({"Disk", "home", "~", "Nextcloud", "Work"}));
    EXPECT_EQ(chips("/home/ada/Nextcloud/Shared/a", false),
              QStringList({">>", "Nextcloud (team@cloud.example.org)", "a"}));
    EXPECT_EQ(chips("/home/ada/Nextcloud", false), QStringList({">>", "~", "Nextcloud"}));
    EXPECT_EQ(chips("/home/ada/Nextcloudy/x", false), QStringList({">>", "~", "Nextcloudy", "x"}));
    EXPECT_EQ(chips("/run/user/1000/gvfs/google-drive:host=gmail.com,user=ada/0AbC", false),
              QStringList({">>", "Google Drive (ada@gmail.com)", "0AbC"}));
    EXPECT_EQ(chips("/home/adam/Public", false), QStringList({"Disk", "home", "adam", "Public"}));
    EXPECT_TRUE(
        PathBarComponents::components(std::nullopt, false, home, "Disk", providers).isEmpty());
}

TEST(PathBarComponents, NamesShareTheRoomAndTheLastTwoStayWhole)
{
    // Three shrinkable chips of 32, 192 and 192 points (with padding) in 240 points of room: the
    // first keeps its name, the others get 104 each.
    const QList<Component> row{{Component::Kind::normal, {}, QString(2, u'a')},
                               {Component::Kind::normal, {}, QString(18, u'b')},
                               {Component::Kind::normal, {}, QString(18, u'c')},
                               {Component::Kind::normal, {}, "d"},
                               {Component::Kind::normal, {}, "e"}};
    // fixed: 4 separators (52) + the last two chips (22 + 22) = 96; avail = width - 102.
    const auto names = PathBarComponents::truncatedDisplayNames(row, 342, tenPerCharacter);
    EXPECT_FALSE(names.contains(0));
    ASSERT_TRUE(names.contains(1));
    EXPECT_LE(tenPerCharacter(names.value(1)), 104 - 12);
    EXPECT_TRUE(names.contains(2));
    EXPECT_FALSE(names.contains(3));
    EXPECT_FALSE(names.contains(4));
    EXPECT_TRUE(PathBarComponents::truncatedDisplayNames(row, 0, tenPerCharacter).isEmpty());

    EXPECT_EQ(PathBarComponents::middleTruncate("abcdefgh", 75, tenPerCharacter),
              QStringLiteral("abcd…fgh"));
    EXPECT_EQ(PathBarComponents::middleTruncate("ab", 1, tenPerCharacter), "ab");
    EXPECT_EQ(PathBarComponents::middleTruncate("abcdef", 1, tenPerCharacter), QStringLiteral("…"));
}

TEST(SpringLoadController, FiresOnceForAFolderRestedOn)
{
    SpringLoadController controller(std::chrono::milliseconds(20));
    QList<QUrl> fired;
    const auto onFire = [&](const QUrl& url) { fired.append(url); };
    const QUrl current = QUrl::fromLocalFile("/data");
    const QUrl folder = QUrl::fromLocalFile("/data/a");
    controller.hover(folder, current, onFire);
    controller.hover(QUrl::fromLocalFile("/data/b"), current, onFire);
    EXPECT_EQ(controller.armedFolder(), QUrl::fromLocalFile("/data/b"));
    controller.hover(current, current, onFire); // the panel's own folder disarms
    EXPECT_FALSE(controller.armedFolder());
    controller.hover(folder, current, onFire);
    // However late a loaded machine runs the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fired.isEmpty(); }, 20000));
    EXPECT_EQ(fired, QList<QUrl>({folder}));
    controller.hover(QUrl::fromLocalFile("/data/b"), current, onFire);
    EXPECT_FALSE(controller.armedFolder()) << "suppressed until the drag leaves";
    EXPECT_EQ(fired.size(), 1);
    controller.hover(std::nullopt, current, onFire);
    EXPECT_FALSE(controller.suppressedUntilLeave());
}
