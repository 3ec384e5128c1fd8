#include "Domain/Models/NavigationHistory.h"
#include "Domain/Models/PanelID.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

QUrl local(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

QList<QUrl> locals(std::initializer_list<const char*> paths)
{
    QList<QUrl> urls;
    for (const char* path : paths)
        urls.append(local(path));
    return urls;
}

} // namespace

TEST(NavigationHistory, StepsFollowTheBrowserRules)
{
    // Each step is "push <path>", "back" or "forward"; `lastResult` is what the last step
    // returned ("" for nothing; pushes return nothing).
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::initializer_list<const char*> back;
        std::initializer_list<const char*> forward;
        const char* current;
        const char* lastResult;
    };
    const Case cases[] = {
        {"new history", {}, {}, {}, "/start", ""},
        {"push moves current to back", {"push /a", "push /b"}, {"/start", "/a"}, {}, "/b", ""},
        {"push of the shown folder with a dot segment is a reload",
         {"push /a", "push /b", "back", "push /a/./x/.."}, {"/start"}, {"/b"}, "/a", ""},
        {"push standardises", {"push /a/b/../c/"}, {"/start"}, {}, "/a/c", ""},
        {"back on empty history changes nothing", {"back"}, {}, {}, "/start", ""},
        {"forward on empty forward changes nothing", {"push /a", "forward"}, {"/start"}, {},
         "/a", ""},
        {"back returns the last earlier location", {"push /a", "push /b", "back"}, {"/start"},
         {"/b"}, "/a", "/a"},
        {"back twice then push empties forward",
         {"push /a", "push /b", "push /c", "back", "back", "push /d"}, {"/start", "/a"}, {}, "/d",
         ""},
        {"back then forward restores everything", {"push /a", "push /b", "back", "forward"},
         {"/start", "/a"}, {}, "/b", "/b"},
        {"forward order is newest last", {"push /a", "push /b", "back", "back"}, {},
         {"/b", "/a"}, "/start", "/start"},
    };
    for (const Case& c : cases) {
        NavigationHistory history(local("/start"));
        std::optional<QUrl> result;
        for (const std::string& step : c.steps) {
            if (step.starts_with("push ")) {
                history.push(local(step.substr(5).c_str()));
                result.reset();
            } else if (step == "back") {
                result = history.goBack();
            } else {
                result = history.goForward();
            }
        }
        EXPECT_EQ(history.back, locals(c.back)) << c.name;
        EXPECT_EQ(history.forward, locals(c.forward)) << c.name;
        EXPECT_EQ(history.current, local(c.current)) << c.name;
        EXPECT_EQ(result, *c.lastResult ? std::optional(local(c.lastResult)) : std::nullopt)
            << c.name;
        EXPECT_EQ(history.maxDepth, 50) << c.name;
    }
}

TEST(NavigationHistory, KeepsTheFiftyMostRecentEntriesEachWay)
{
    NavigationHistory history(local("/f0"));
    for (int i = 1; i <= 60; ++i)
        history.push(local(qPrintable(QStringLiteral("/f%1").arg(i))));
    ASSERT_EQ(history.back.size(), 50);
    EXPECT_EQ(history.back.first(), local("/f10"));
    EXPECT_EQ(history.back.last(), local("/f59"));

    std::optional<QUrl> reached;
    for (int i = 0; i < 50; ++i) {
        reached = history.goBack();
        ASSERT_TRUE(reached.has_value()) << i;
    }
    EXPECT_EQ(reached, local("/f10"));
    EXPECT_EQ(history.goBack(), std::nullopt);
    EXPECT_EQ(history.current, local("/f10"));
    ASSERT_EQ(history.forward.size(), 50);
    EXPECT_EQ(history.forward.first(), local("/f60"));

    // Going back over more than 50 entries (a history with an overlong `back`) drops the oldest
    // forward entries.
    NavigationHistory deep(local("/h0"));
    for (int i = 1; i <= 51; ++i)
        deep.push(local(qPrintable(QStringLiteral("/h%1").arg(i))));
    deep.back.prepend(local("/extra"));
    for (int i = 0; i < 51; ++i)
        deep.goBack();
    EXPECT_EQ(deep.forward.size(), 50);
    EXPECT_EQ(deep.forward.first(), local("/h50"));
    EXPECT_EQ(deep.forward.last(), local("/h1"));
}

TEST(NavigationHistory, StandardisesToOneSpellingPerFolder)
{
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"/a/./b", "/a/b"}, {"/a/b/..", "/a"},   {"/a//b/", "/a/b"},
        {"/", "/"},         {"/../..", "/"},     {"/..//x", "/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavigationHistory::standardized(local(c.given)), local(c.expected)) << c.given;
    EXPECT_EQ(NavigationHistory(local("/x/../y")).current, local("/y"));
}

TEST(PanelID, RawNamesRoundTripExactly)
{
    const char* const expected[] = {"left",        "right",     "bottomLeft",
                                    "bottomRight", "topMiddle", "bottomMiddle"};
    ASSERT_EQ(allPanelIDs.size(), std::size(expected));
    QSet<PanelID> seen;
    for (size_t i = 0; i < allPanelIDs.size(); ++i) {
        EXPECT_EQ(rawName(allPanelIDs[i]), QString::fromUtf8(expected[i]));
        EXPECT_EQ(fromRaw<PanelID>(rawName(allPanelIDs[i])), allPanelIDs[i]);
        EXPECT_EQ(qHash(allPanelIDs[i], 7), qHash(rawName(allPanelIDs[i]), 7));
        seen.insert(allPanelIDs[i]);
    }
    EXPECT_EQ(seen.size(), 6);
    for (const char* raw : {"Left", "BOTTOMLEFT", "bottomleft", "", " left", "middle"})
        EXPECT_EQ(fromRaw<PanelID>(QString::fromUtf8(raw)), std::nullopt) << raw;
}
