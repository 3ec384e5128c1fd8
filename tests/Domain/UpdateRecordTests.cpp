/*
 * Checks two small JSON records: the feed entry that announces an app version, and a recently
 * opened folder with an optional bookmark. Both insist on their required members, and both leave
 * an unset optional distinct from any set value. The feed entry also decides whether it is an
 * update, by build number alone. Round trips through the shared writer show that encoding and
 * decoding agree.
 */
#include "Domain/Models/AppVersionInfo.h"
#include "Domain/Models/RecentFolderEntry.h"
#include "Domain/Support/JsonDecodingError.h"
#include "Domain/Support/JsonNode.h"
#include "Domain/Support/JsonWriter.h"

#include <gtest/gtest.h>

TEST(AppVersionInfo, MinimalFeedDecodes)
{
    const AppVersionInfo info = AppVersionInfo::fromJson(
        R"({"version":"2.1","build":210,"downloadURL":"https:\/\/example.org\/app.zip",
            "releaseNotesURL":null,"extra":[1]})");
    EXPECT_EQ(info.version, QStringLiteral("2.1"));
    EXPECT_EQ(info.build, 210);
    EXPECT_EQ(info.downloadURL, QUrl(QStringLiteral("https://example.org/app.zip")));
    // An absent member and an explicit null both leave the optional unset, and the unknown "extra"
    // member is ignored.
    EXPECT_FALSE(info.minimumOSVersion);
    EXPECT_FALSE(info.releaseNotesURL);
    EXPECT_FALSE(info.publishedAt);

    AppVersionInfo full = info;
    full.minimumOSVersion = QStringLiteral("14.0");
    full.releaseNotesURL = QUrl(QStringLiteral("https://example.org/notes"));
    // The publication date is plain text, so any string is kept as it came and must survive the
    // round trip.
    full.publishedAt = QStringLiteral("not a date, kept as text");
    EXPECT_EQ(AppVersionInfo::fromJson(
                  JsonWriter::write(full.encode(), JsonWriter::Format::compact)),
              full);
}

TEST(AppVersionInfo, StrictFeedDecoding)
{
    // Types are not converted: "210" in quotes and 210.5 both fail as a build. The address must be
    // present, non-empty and free of raw spaces. Optional members may be null, as shown above, but
    // a value of another type fails the whole feed.
    const char* feeds[] = {
        R"({"version":"2.1","build":"210","downloadURL":"https://e.org/a"})",
        R"({"version":"2.1","build":210.5,"downloadURL":"https://e.org/a"})",
        R"({"version":"2.1","build":null,"downloadURL":"https://e.org/a"})",
        R"({"version":2.1,"build":210,"downloadURL":"https://e.org/a"})",
        R"({"build":210,"downloadURL":"https://e.org/a"})",
        R"({"version":"2.1","build":210})",
        R"({"version":"2.1","build":210,"downloadURL":""})",
        R"({"version":"2.1","build":210,"downloadURL":"https://e.org/a b"})",
        R"({"version":"2.1","build":210,"downloadURL":"https://e.org/a","releaseNotesURL":5})",
        R"({"version":"2.1","build":210,"downloadURL":"https://e.org/a","publishedAt":false})",
        R"([{"version":"2.1","build":210,"downloadURL":"https://e.org/a"}])",
        R"(<html>)",
    };
    for (const char* feed : feeds)
        EXPECT_THROW(AppVersionInfo::fromJson(feed), JsonDecodingError) << feed;
}

TEST(AppVersionInfo, OnlyAGreaterBuildIsAnUpdate)
{
    AppVersionInfo info;
    info.version = QStringLiteral("1.0");
    info.build = 300;
    EXPECT_TRUE(info.isNewerThan(299));
    // Equal builds are no update, so someone already on build 300 is not offered 300 again.
    EXPECT_FALSE(info.isNewerThan(300));
    EXPECT_FALSE(info.isNewerThan(301));
}

TEST(RecentFolderEntry, BookmarkOnlyWhenPresent)
{
    const RecentFolderEntry plain{QStringLiteral("/home/u/Documents"), std::nullopt};
    // An unset bookmark leaves the member out altogether instead of writing null.
    EXPECT_EQ(plain.encode(), QJsonObject({{"path", "/home/u/Documents"}}));
    EXPECT_EQ(RecentFolderEntry::decode(JsonNode(plain.encode(), {})), plain);

    // The length is passed explicitly because the first byte is zero and would otherwise end the
    // data at once.
    const RecentFolderEntry marked{QStringLiteral("/Volumes/X"), QByteArray("\x00\x01\xff", 3)};
    // The bytes 00 01 FF become "AAH/" in Base64, and the writer then escapes the slash, as it
    // does those in the path.
    EXPECT_EQ(JsonWriter::write(marked.encode(), JsonWriter::Format::compact),
              QByteArray(R"({"bookmark":"AAH\/","path":"\/Volumes\/X"})"));
    EXPECT_EQ(RecentFolderEntry::decode(JsonNode(marked.encode(), {})), marked);

    const RecentFolderEntry other{QStringLiteral("/Volumes/X"), QByteArray("other")};
    // The optional holds a value here, although that value has no bytes; it must not compare equal
    // to having no bookmark.
    const RecentFolderEntry empty{QStringLiteral("/Volumes/X"), QByteArray()};
    const RecentFolderEntry none{QStringLiteral("/Volumes/X"), std::nullopt};
    EXPECT_NE(marked, other);
    EXPECT_NE(empty, none);
    // Unequal objects may share a hash in general, but these two are pinned as different, so the
    // hash has to take the bookmark's presence into account.
    EXPECT_NE(qHash(empty), qHash(none));
    EXPECT_EQ(qHash(marked), qHash(RecentFolderEntry(marked)));

    // The bookmark is well formed; the missing path alone makes this fail.
    EXPECT_THROW(RecentFolderEntry::decode(JsonNode::parse(R"({"bookmark":"AAAA"})")),
                 JsonDecodingError);
}
