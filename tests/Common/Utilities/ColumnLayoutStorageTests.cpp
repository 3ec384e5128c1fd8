#include "Common/Utilities/ColumnOrderStorage.h"
#include "Common/Utilities/ColumnWidthStorage.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using enum FileListColumn;

const QList<FileListColumn> kDefaultOrder{name,     size,    kind,     tags,
                                          modified, created, lastUsed, dateAdded};

class ColumnLayoutStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(dir->path() + "/defaults.json");
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UserDefaults> defaults;
};

TEST_F(ColumnLayoutStorageTest, OrderLoadsStoredNamesAndAppendsTheMissingColumns)
{
    struct Case {
        const char* label;
        std::optional<QVariant> stored;
        QList<FileListColumn> expected;
    };
    const QVariantList earlier{"name",      "modified", "created", "lastUsed",
                               "dateAdded", "size",     "kind",    "tags"};
    QVariantList earlierWithForeign = earlier;
    earlierWithForeign.insert(3, "bogus");
    const QVariantList earlierMissingOne = earlier.mid(0, 7);
    const Case cases[] = {
        {"nothing stored", std::nullopt, kDefaultOrder},
        {"unknown and case-mismatched names dropped",
         QVariantList{"size", "bogus", "Name", "name"},
         {size, name, kind, tags, modified, created, lastUsed, dateAdded}},
        {"a number among the texts counts as nothing", QVariantList{"size", 3, "kind"},
         kDefaultOrder},
        {"not a list", QVariant(QStringLiteral("size")), kDefaultOrder},
        {"earlier default with a foreign name is migrated", earlierWithForeign, kDefaultOrder},
        {"earlier default missing a column is kept as stored",
         earlierMissingOne,
         {name, modified, created, lastUsed, dateAdded, size, kind, tags}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.stored)
            defaults->set("columnOrder.left", *c.stored);
        else
            defaults->remove("columnOrder.left");
        EXPECT_EQ(ColumnOrderStorage::load(PanelID::left, *defaults), c.expected);
    }
}

TEST_F(ColumnLayoutStorageTest, OrderLoadWritesOnlyWhenMigratingTheEarlierDefault)
{
    EXPECT_EQ(ColumnOrderStorage::load(PanelID::left, *defaults), kDefaultOrder);
    EXPECT_FALSE(defaults->contains("columnOrder.left"));

    defaults->set("columnOrder.right", QStringList{"name", "modified", "created", "lastUsed",
                                                   "dateAdded", "size", "kind", "tags"});
    EXPECT_EQ(ColumnOrderStorage::load(PanelID::right, *defaults), kDefaultOrder);
    EXPECT_EQ(defaults->object("columnOrder.right")->toStringList(),
              (QStringList{"name", "size", "kind", "tags", "modified", "created", "lastUsed",
                           "dateAdded"}));
}

TEST_F(ColumnLayoutStorageTest, OrderOfOnePanelLeavesTheOthersAlone)
{
    ColumnOrderStorage::save({kind, name}, PanelID::left, *defaults);
    ColumnOrderStorage::save({tags, name}, PanelID::topMiddle, *defaults);
    EXPECT_EQ(defaults->object("columnOrder.left")->toStringList(), (QStringList{"kind", "name"}));
    EXPECT_EQ(defaults->object("columnOrder.topMiddle")->toStringList(),
              (QStringList{"tags", "name"}));
}

TEST_F(ColumnLayoutStorageTest, WidthsDropNameAndForeignKeysAndDiscardAllOnOneBadValue)
{
    defaults->set("columnWidth.left", QVariantMap{{"size", 80.0}, {"name", 300.0}, {"x", 10.0}});
    const ColumnWidths loaded = ColumnWidthStorage::load(PanelID::left, *defaults);
    EXPECT_EQ(loaded, (ColumnWidths{{size, 80.0}}));

    defaults->set("columnWidth.left", QVariantMap{{"size", 80.0}, {"kind", "wide"}});
    EXPECT_TRUE(ColumnWidthStorage::load(PanelID::left, *defaults).isEmpty());
}

TEST_F(ColumnLayoutStorageTest, WidthsNeverStoreTheNameColumn)
{
    ColumnWidthStorage::save({{name, 250.0}, {kind, 120.0}}, PanelID::bottomLeft, *defaults);
    EXPECT_EQ(defaults->object("columnWidth.bottomLeft")->toMap(), (QVariantMap{{"kind", 120.0}}));
    EXPECT_EQ(ColumnWidthStorage::load(PanelID::bottomLeft, *defaults),
              (ColumnWidths{{kind, 120.0}}));
}

} // namespace
