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
