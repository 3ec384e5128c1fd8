#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/Sidebar/ViewModels/LocationIDRegistry.h"
#include "Features/Sidebar/ViewModels/SidebarDragPayload.h"
#include "Features/Sidebar/ViewModels/SidebarDropDelegate.h"
#include "Features/Sidebar/ViewModels/SidebarDropHighlight.h"
#include "Features/Sidebar/ViewModels/SidebarFavoriteInsertInfo.h"
#include "Features/Sidebar/ViewModels/SidebarListMove.h"
#include "Features/Sidebar/ViewModels/SidebarReorderDropInfo.h"
#include "Features/Sidebar/ViewModels/SidebarSectionOrder.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

QString names(const QList<SidebarSection>& sections)
{
    QStringList raw;
    for (SidebarSection section : sections)
        raw.append(rawName(section));
    return raw.join(QLatin1Char(','));
}

TEST(SidebarSectionOrderTest, StoredOrderIsCompletedAndCleaned)
{
    struct Case {
        QString stored;
        QString expected;
    };
    const Case cases[] = {
        {"", "workspaces,favorites,remoteConnections,locations,recentFolders,tags,smartFolders"},
        {"tags,favorites",
         "tags,favorites,workspaces,remoteConnections,locations,recentFolders,smartFolders"},
        {"tags,,nonsense,Favorites",
         "tags,workspaces,favorites,remoteConnections,locations,recentFolders,smartFolders"},
        {"tags,tags, favorites",
         "tags,workspaces,favorites,remoteConnections,locations,recentFolders,smartFolders"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(SidebarSectionOrder::ordered(c.stored)), c.expected)
            << c.stored.toStdString();
}

TEST(SidebarSectionOrderTest, DroppedHeaderLandsBeforeTarget)
{
    const auto uuid = [](SidebarSection s) { return SidebarSections::reorderUUID(s); };
    EXPECT_EQ(SidebarSectionOrder::movedSection("", uuid(SidebarSection::tags),
                                                SidebarSection::favorites),
              "workspaces,tags,favorites,remoteConnections,locations,recentFolders,smartFolders");
    EXPECT_EQ(SidebarSectionOrder::movedSection("", uuid(SidebarSection::workspaces),
                                                SidebarSection::locations),
              "favorites,remoteConnections,workspaces,locations,recentFolders,tags,smartFolders");
    EXPECT_FALSE(
        SidebarSectionOrder::movedSection("", uuid(SidebarSection::tags), SidebarSection::tags));
    EXPECT_FALSE(SidebarSectionOrder::movedSection("", QUuid::createUuid(), SidebarSection::tags));
}

TEST(SidebarSectionTest, ReorderUUIDsAreFixedAndRoundTrip)
{
    EXPECT_EQ(SidebarSections::reorderUUID(SidebarSection::workspaces),
              QUuid(QStringLiteral("5EC70001-0000-0000-0000-000000000001")));
    EXPECT_EQ(SidebarSections::reorderUUID(SidebarSection::smartFolders),
              QUuid(QStringLiteral("5EC70007-0000-0000-0000-000000000007")));
    for (SidebarSection section : SidebarSections::allCases())
        EXPECT_EQ(SidebarSections::fromReorderUUID(SidebarSections::reorderUUID(section)), section);
}

TEST(SidebarListMoveTest, DraggedEntryEndsJustBeforeTarget)
{
    const QList<QChar> abcd{u'A', u'B', u'C', u'D'};
    struct Case {
        QChar dragged, target;
        std::optional<QString> expected;
    };
    const Case cases[] = {{u'A', u'C', "BACD"},       {u'D', u'B', "ADBC"},
                          {u'B', u'C', "ABCD"},       {u'A', u'D', "BCAD"},
                          {u'A', u'A', std::nullopt}, {u'A', u'X', std::nullopt}};
    for (const Case& c : cases) {
        const auto moved = movedBefore(abcd, c.dragged, c.target);
        ASSERT_EQ(moved.has_value(), c.expected.has_value());
        if (moved) {
            EXPECT_EQ(QString(moved->constData(), moved->size()), *c.expected);
        }
    }
}

TEST(LocationIDRegistryTest, PruneForgetsBothDirections)
{
    LocationIDRegistry registry;
    const QUuid backup = registry.uuid(QStringLiteral("volume:/media/Backup"));
    const QUuid trash = registry.uuid(QStringLiteral("trash"));
    EXPECT_EQ(registry.uuid(QStringLiteral("trash")), trash);
    registry.prune({QStringLiteral("trash")});
    EXPECT_FALSE(registry.locationID(backup));
    EXPECT_EQ(registry.locationID(trash), QStringLiteral("trash"));
    EXPECT_EQ(registry.size(), 1);
    EXPECT_NE(registry.uuid(QStringLiteral("volume:/media/Backup")), backup);
}

TEST(SidebarDragPayloadTest, RowsAndSectionsCodeAsSmallJsonObjects)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(SidebarDragPayload::encodeRow(id),
              QByteArray("{\"id\":\"") + id.toString(QUuid::WithoutBraces).toUpper().toUtf8()
                  + "\"}");
    EXPECT_EQ(SidebarDragPayload::decodeRow(SidebarDragPayload::encodeRow(id)), id);
    EXPECT_EQ(SidebarDragPayload::decodeSection("{\"raw\":\"tags\"}"), QStringLiteral("tags"));
    for (const QByteArray& bad : {QByteArray("[]"), QByteArray("{\"id\":3}"),
                                  QByteArray("{\"id\":\"nope\"}"), QByteArray("garbage")})
        EXPECT_FALSE(SidebarDragPayload::decodeRow(bad)) << bad.toStdString();
}

class SidebarDropDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& name : {NotificationName::tessaplumeSidebarReorderDrop,
                                    NotificationName::tessaplumeSidebarFavoriteInsert})
            center.addObserver(name, &context, [this](const Notification& n) { posted.append(n); });
    }

    static std::unique_ptr<QMimeData> files(const QList<QUrl>& urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }

    NotificationCenter center;
    QObject context;
    SidebarDropHighlight highlight;
    QList<Notification> posted;
};

TEST_F(SidebarDropDelegateTest, FavouriteRowReordersRowsAndInsertsFiles)
{
    const QUuid target = QUuid::createUuid();
    const QUuid dragged = QUuid::createUuid();
    auto delegate = SidebarDropDelegate::favoriteRow(target, highlight, center);

    std::unique_ptr<QMimeData> row(SidebarDragPayload::rowMimeData(dragged));
    row->setUrls({QUrl::fromLocalFile("/tmp")});
    ASSERT_TRUE(delegate.validate(row.get(), true));
    delegate.entered();
    EXPECT_EQ(highlight.targetID(), target);
    EXPECT_EQ(delegate.proposedAction(row.get(), true), Qt::MoveAction);
    EXPECT_TRUE(delegate.perform(row.get(), true));
    EXPECT_FALSE(highlight.targetID());
    ASSERT_EQ(posted.size(), 1); // a row with files is a reorder only
    EXPECT_EQ(posted[0].name, NotificationName::tessaplumeSidebarReorderDrop);
    EXPECT_EQ(posted[0].object.value<SidebarReorderDropInfo>(),
              (SidebarReorderDropInfo{dragged, SidebarReorderTarget::favorite(target)}));

    posted.clear();
    auto folders = files(
        {QUrl::fromLocalFile("/a"), QUrl("https://example.com/x"), QUrl::fromLocalFile("/b")});
    EXPECT_EQ(delegate.proposedAction(folders.get(), true), Qt::CopyAction);
    EXPECT_TRUE(delegate.perform(folders.get(), false));
    ASSERT_EQ(posted.size(), 1);
    const auto insert = posted[0].object.value<SidebarFavoriteInsertInfo>();
    EXPECT_EQ(insert.urls, (QList<QUrl>{QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")}));
    EXPECT_EQ(insert.beforeID, target);
}

TEST_F(SidebarDropDelegateTest, RowsFromAnotherProcessOrWithoutPayloadAreRefused)
{
    const QUuid id = QUuid::createUuid();
    auto reorder =
        SidebarDropDelegate::reorderRow(SidebarReorderTarget::workspace(id), id, highlight, center);
    std::unique_ptr<QMimeData> row(SidebarDragPayload::rowMimeData(QUuid::createUuid()));
    EXPECT_FALSE(reorder.validate(row.get(), false));
    EXPECT_FALSE(reorder.perform(row.get(), false));
    EXPECT_FALSE(reorder.perform(files({QUrl::fromLocalFile("/a")}).get(), true));

    // Taken, but unreadable: ends silently.
    auto broken = std::make_unique<QMimeData>();
    broken->setData(SidebarDragPayload::rowMimeType, "garbage");
    EXPECT_TRUE(reorder.perform(broken.get(), true));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(SidebarDropDelegateTest, SectionHeaderPostsDraggedSectionsFixedUUID)
{
    auto delegate =
        SidebarDropDelegate::sectionHeader(SidebarSection::favorites, highlight, center);
    std::unique_ptr<QMimeData> tags(SidebarDragPayload::sectionMimeData(QStringLiteral("tags")));
    ASSERT_TRUE(delegate.validate(tags.get(), true));
    EXPECT_TRUE(delegate.perform(tags.get(), true));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(
        posted[0].object.value<SidebarReorderDropInfo>(),
        (SidebarReorderDropInfo{SidebarSections::reorderUUID(SidebarSection::tags),
                                SidebarReorderTarget::forSection(SidebarSection::favorites)}));

    std::unique_ptr<QMimeData> unknown(SidebarDragPayload::sectionMimeData(QStringLiteral("Tags")));
    EXPECT_TRUE(delegate.perform(unknown.get(), true));
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(SidebarDropDelegateTest, LeavingKeepsAMarkAnotherTargetClaimed)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    auto first = SidebarDropDelegate::favoriteRow(a, highlight, center);
    auto second = SidebarDropDelegate::favoriteRow(b, highlight, center);
    first.entered();
    second.entered();
    first.exited();
    EXPECT_EQ(highlight.targetID(), b);
    second.exited();
    EXPECT_FALSE(highlight.targetID());
}

} // namespace
