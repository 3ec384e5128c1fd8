#include "Domain/Models/FileListColumn.h"
#include "Domain/Models/FileListSortDescriptor.h"
#include "Domain/Models/FileListViewMode.h"

#include <QJsonObject>

#include <gtest/gtest.h>

TEST(FileListColumn, RawNamesMatchExactly)
{
    struct Case {
        const char* raw;
        std::optional<FileListColumn> expected;
    };
    const Case cases[] = {
        {"name", FileListColumn::name},
        {"lastUsed", FileListColumn::lastUsed},
        {"dateAdded", FileListColumn::dateAdded},
        {"last_used", std::nullopt},
        {"Name", std::nullopt},
        {" size", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromRaw<FileListColumn>(QString::fromUtf8(c.raw)), c.expected) << c.raw;
    for (FileListColumn column : FileListColumns::allCases())
        EXPECT_EQ(fromRaw<FileListColumn>(rawName(column)), column);
}

TEST(FileListColumn, ToggleableIsEverythingButNameInOrder)
{
    const QList<FileListColumn> expected{FileListColumn::size,     FileListColumn::kind,
                                         FileListColumn::tags,     FileListColumn::modified,
                                         FileListColumn::created,  FileListColumn::lastUsed,
                                         FileListColumn::dateAdded};
    EXPECT_EQ(FileListColumns::toggleable(), expected);
    EXPECT_EQ(FileListColumns::allCases().size(), 8);
    EXPECT_EQ(FileListColumns::allCases().first(), FileListColumn::name);
    EXPECT_EQ(FileListColumns::defaultVisible(),
              (FileListColumnSet{FileListColumn::name, FileListColumn::modified,
                                 FileListColumn::size, FileListColumn::kind}));
}

TEST(FileListSortDescriptor, CodesBothKeysAndRequiresThem)
{
    const FileListSortDescriptor descriptor{FileListColumn::modified, false};
    const QJsonObject json = descriptor.toJson();
    EXPECT_EQ(json.keys(), (QStringList{"ascending", "column"}));
    EXPECT_EQ(json.value("column").toString(), "modified");
    EXPECT_EQ(FileListSortDescriptor::fromJson(json), descriptor);
    EXPECT_EQ(FileListSortDescriptor{}, (FileListSortDescriptor{FileListColumn::name, true}));

    const QJsonObject broken[] = {
        QJsonObject{{"column", "name"}},
        QJsonObject{{"ascending", true}},
        QJsonObject{{"column", "Name"}, {"ascending", true}},
        QJsonObject{{"column", "name"}, {"ascending", "yes"}},
    };
    for (const QJsonObject& object : broken)
        EXPECT_FALSE(FileListSortDescriptor::fromJson(object).has_value())
            << object.keys().join(',').toStdString();
}

TEST(FileListViewMode, UnknownNamesFallBackToList)
{
    EXPECT_EQ(fromRaw<FileListViewMode>(u"gallery"), FileListViewMode::gallery);
    EXPECT_EQ(fromRaw<FileListViewMode>(u""), std::nullopt);
    EXPECT_EQ(fromRaw<FileListViewMode>(u"Icon"), std::nullopt);
    EXPECT_EQ(fileListViewModeFromRawOrList(u"Icon"), FileListViewMode::list);
    EXPECT_EQ(fileListViewModeFromRawOrList(u"column"), FileListViewMode::column);
    EXPECT_EQ(FileListViewModes::allCases(),
              (QList<FileListViewMode>{FileListViewMode::icon, FileListViewMode::list,
                                       FileListViewMode::column, FileListViewMode::gallery}));
}
