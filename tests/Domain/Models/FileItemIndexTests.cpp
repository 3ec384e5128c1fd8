#include "Domain/Models/FileItemIndex.h"
#include "Domain/Models/FileItemUrlSet.h"

#include <gtest/gtest.h>

namespace {

FileItem childOf(const char* folder, const char* name)
{
    FileItem item;
    item.setUrl(QUrl::fromLocalFile(QString::fromUtf8(folder)), QString::fromUtf8(name));
    return item;
}

FileItem atPath(const char* path)
{
    FileItem item;
    item.setUrl(QUrl::fromLocalFile(QString::fromUtf8(path)));
    return item;
}

QUrl fileUrl(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

// Search results: items of many folders, several of one name, listed and whole URLs mixed.
QList<FileItem> results()
{
    return {childOf("/a", "notes.txt"), childOf("/b", "notes.txt"), atPath("/c/notes.txt"),
            childOf("/a", "plan.txt"),  atPath("/d/plan.txt"),      childOf("/a", "notes.txt")};
}

} // namespace

TEST(FileItemIndex, FindsEachItemByItsWholeUrl)
{
    const FileItemIndex index(results());
    struct Case {
        const char* path;
        qsizetype position;
    };
    const Case cases[] = {
        {"/a/notes.txt", 0}, // the first of two items with that URL
        {"/b/notes.txt", 1}, {"/c/notes.txt", 2}, {"/a/plan.txt", 3}, {"/d/plan.txt", 4},
        {"/e/notes.txt", -1}, {"/a/Notes.txt", -1}, {"/a/notes.txt/", -1}, {"/a", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.indexOf(fileUrl(c.path)), c.position) << c.path;
    EXPECT_EQ(FileItemIndex().indexOf(fileUrl("/a/notes.txt")), -1);
}

TEST(FileItemUrlSet, HoldsItemsWhoseWholeUrlIsListed)
{
    const QList<FileItem> items = results();
    const FileItemUrlSet set(QSet<QUrl>{fileUrl("/b/notes.txt"), fileUrl("/d/plan.txt")});
    QList<bool> held;
    for (const FileItem& item : items)
        held << set.contains(item);
    EXPECT_EQ(held, (QList<bool>{false, true, false, false, true, false}));

    const FileItemUrlSet one(fileUrl("/c/notes.txt"));
    EXPECT_TRUE(one.contains(items.at(2)));
    EXPECT_FALSE(one.contains(items.at(0)));
    EXPECT_FALSE(FileItemUrlSet(QSet<QUrl>()).contains(items.at(0)));
}

// Items are matched by a path joined from their folder and name: it must agree with the URL's
// own for every name a folder may hold, for the root, and for URLs that are no plain files.
TEST(FileItemUrlSet, MatchesByPathExactlyAsTheWholeUrlWould)
{
    const char* names[] = {"a b.txt", "100%.txt", "%41.txt", "q?x", "h#1", "ü é", "x;y=z", ".hidden"};
    for (const char* folder : {"/", "/dir", "/dir/with space/", "/pct%20dir"}) {
        for (const char* name : names) {
            const FileItem item = childOf(folder, name);
            const QUrl url = item.url();
            EXPECT_EQ(item.localPath(), url.toLocalFile()) << folder << " " << name;
            FileItemUrlSet set;
            EXPECT_TRUE(set.insert(url));
            EXPECT_FALSE(set.insert(url));
            EXPECT_TRUE(set.contains(item)) << folder << " " << name;
            EXPECT_TRUE(set.contains(atPath(qPrintable(url.toLocalFile()))));
            EXPECT_FALSE(set.contains(childOf("/other", name)));
            set.remove(url);
            EXPECT_FALSE(set.contains(item));
            EXPECT_TRUE(set.isEmpty());
        }
    }

    FileItem remote;
    remote.setUrl(QUrl(QStringLiteral("sftp://host/dir/a.txt")));
    FileItem withFragment;
    withFragment.setUrl(QUrl(QStringLiteral("file:///dir/a.txt#part")));
    const FileItemUrlSet others(QSet<QUrl>{remote.url(), withFragment.url()});
    EXPECT_TRUE(others.contains(remote));
    EXPECT_TRUE(others.contains(withFragment));
    EXPECT_FALSE(others.contains(childOf("/dir", "a.txt")));
    EXPECT_FALSE(FileItemUrlSet(fileUrl("/dir/a.txt")).contains(withFragment));
}
