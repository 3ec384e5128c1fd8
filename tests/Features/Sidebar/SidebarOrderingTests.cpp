#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/Sidebar/ViewModels/LocationIDRegistry.h"
#include "Features/Sidebar/ViewModels/SidebarDragPayload.h"
#include "Features/Sidebar/ViewModels/SidebarDropDelegate.h"
#include "Features/Sidebar/ViewModels/SidebarDropHighlight.h"
#include "Features/Sidebar/ViewModels/SidebarFavoriteInsertInfo.h"
#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"
#include "Features/Sidebar/ViewModels/SidebarListMove.h"
#include "Features/Sidebar/ViewModels/SidebarReorderDropInfo.h"
#include "Features/Sidebar/ViewModels/SidebarSectionOrder.h"
#include "Support/TestSupport.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <tuple>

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
    ASSERT_TRUE(delegate.validate({row.get(), true}));
    delegate.hovered({row.get(), true});
    EXPECT_EQ(highlight.targetID(), target);
    EXPECT_EQ(delegate.proposedAction({row.get(), true}), Qt::MoveAction);
    EXPECT_TRUE(delegate.perform({row.get(), true}));
    EXPECT_FALSE(highlight.targetID());
    ASSERT_EQ(posted.size(), 1); // a row with files is a reorder only
    EXPECT_EQ(posted[0].name, NotificationName::tessaplumeSidebarReorderDrop);
    EXPECT_EQ(posted[0].object.value<SidebarReorderDropInfo>(),
              (SidebarReorderDropInfo{dragged, SidebarReorderTarget::favorite(target)}));

    posted.clear();
    auto folders = files(
        {QUrl::fromLocalFile("/a"), QUrl("https://example.com/x"), QUrl::fromLocalFile("/b")});
    EXPECT_EQ(delegate.proposedAction({folders.get(), true}), Qt::CopyAction);
    EXPECT_TRUE(delegate.perform({folders.get(), false}));
    ASSERT_EQ(posted.size(), 1);
    const auto insert = posted[0].object.value<SidebarFavoriteInsertInfo>();
    EXPECT_EQ(insert.urls, (QList<QUrl>{QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")}));
    EXPECT_EQ(insert.beforeID, target);
}

TEST_F(SidebarDropDelegateTest, FilesOntoAFolderRowGoInsideAndBetweenRowsBecomeFavourites)
{
    using Zone = SidebarDropDelegate::Zone;
    struct ZoneCase {
        int y;
        Zone zone;
    } zones[] = {{0, Zone::before}, {7, Zone::before}, {8, Zone::onto},
                 {23, Zone::onto},  {24, Zone::after}, {31, Zone::after}};
    for (const ZoneCase& c : zones)
        EXPECT_EQ(SidebarDropDelegate::zoneAt(c.y, 32), c.zone) << c.y;

    auto scratch = TestSupport::makeScratchDir();
    const QUrl folder = QUrl::fromLocalFile(scratch->filePath("Projects"));
    const QUrl file = QUrl::fromLocalFile(scratch->filePath("notes.txt"));
    const QUuid target = QUuid::createUuid();
    const QUuid next = QUuid::createUuid();
    QList<std::tuple<QList<QUrl>, QUrl, FileDropAction>> accepted;
    const auto accept = [&](const QList<QUrl>& urls, const QUrl& into, FileDropAction action) {
        accepted.append({urls, into, action});
    };
    auto middle = SidebarDropDelegate::favoriteRow(target, highlight, center, next);
    middle.setFolder(folder, accept);
    auto last = SidebarDropDelegate::favoriteRow(next, highlight, center);
    last.setFolder(folder, accept);
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    auto dropped = files({file});

    // Onto the row: into its folder by the one drop decision (a move within one file system, a
    // copy with Ctrl); no insertion line shows, and the source is told it was copied.
    const SidebarDropDelegate::Drag onto{dropped.get(), false, Zone::onto, all, Qt::NoModifier};
    ASSERT_TRUE(middle.validate(onto));
    middle.hovered(onto);
    EXPECT_FALSE(highlight.targetID());
    EXPECT_TRUE(middle.dropsIntoFolder(onto));
    EXPECT_EQ(middle.proposedAction(onto), Qt::MoveAction);
    Qt::DropAction reported = Qt::IgnoreAction;
    EXPECT_TRUE(middle.perform(onto, &reported));
    EXPECT_EQ(reported, Qt::CopyAction);
    SidebarDropDelegate::Drag copying = onto;
    copying.modifiers = Qt::ControlModifier;
    EXPECT_TRUE(middle.perform(copying));
    ASSERT_EQ(accepted.size(), 2);
    EXPECT_EQ(accepted[0], std::tuple(QList<QUrl>{file}, folder, FileDropAction::move));
    EXPECT_EQ(std::get<2>(accepted[1]), FileDropAction::copy);
    EXPECT_TRUE(posted.isEmpty());

    // Between rows: a new favourite before this row, before the next one, or at the end.
    struct Case {
        SidebarDropDelegate* delegate;
        Zone zone;
        std::optional<QUuid> mark;
        std::optional<QUuid> beforeID;
    } cases[] = {
        {&middle, Zone::before, target, target},
        {&middle, Zone::after, next, next},
        {&last, Zone::after, SidebarFavoritesModel::endSentinel(), std::nullopt},
    };
    for (const Case& c : cases) {
        posted.clear();
        const SidebarDropDelegate::Drag between{dropped.get(), false, c.zone, all,
                                                Qt::NoModifier};
        c.delegate->hovered(between);
        EXPECT_EQ(highlight.targetID(), c.mark);
        EXPECT_FALSE(c.delegate->dropsIntoFolder(between));
        EXPECT_EQ(c.delegate->proposedAction(between), Qt::CopyAction);
        EXPECT_TRUE(c.delegate->perform(between));
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted[0].object.value<SidebarFavoriteInsertInfo>(),
                  (SidebarFavoriteInsertInfo{{file}, c.beforeID}));
    }
    EXPECT_EQ(accepted.size(), 2);

    // A folder cannot go into itself: refused onto the row, still a favourite between rows.
    auto itself = files({folder});
    EXPECT_EQ(middle.proposedAction({itself.get(), false, Zone::onto, all}), Qt::IgnoreAction);
    EXPECT_FALSE(middle.perform({itself.get(), false, Zone::onto, all}));
    EXPECT_EQ(middle.proposedAction({itself.get(), false, Zone::before, all}), Qt::CopyAction);
}

TEST_F(SidebarDropDelegateTest, RowsFromAnotherProcessOrWithoutPayloadAreRefused)
{
    const QUuid id = QUuid::createUuid();
    auto reorder =
        SidebarDropDelegate::reorderRow(SidebarReorderTarget::workspace(id), id, highlight, center);
    std::unique_ptr<QMimeData> row(SidebarDragPayload::rowMimeData(QUuid::createUuid()));
    EXPECT_FALSE(reorder.validate({row.get(), false}));
    EXPECT_FALSE(reorder.perform({row.get(), false}));
    EXPECT_FALSE(reorder.perform({files({QUrl::fromLocalFile("/a")}).get(), true}));

    // Taken, but unreadable: ends silently.
    auto broken = std::make_unique<QMimeData>();
    broken->setData(SidebarDragPayload::rowMimeType, "garbage");
    EXPECT_TRUE(reorder.perform({broken.get(), true}));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(SidebarDropDelegateTest, SectionHeaderPostsDraggedSectionsFixedUUID)
{
    auto delegate =
        SidebarDropDelegate::sectionHeader(SidebarSection::favorites, highlight, center);
    std::unique_ptr<QMimeData> tags(SidebarDragPayload::sectionMimeData(QStringLiteral("tags")));
    ASSERT_TRUE(delegate.validate({tags.get(), true}));
    EXPECT_TRUE(delegate.perform({tags.get(), true}));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(
        posted[0].object.value<SidebarReorderDropInfo>(),
        (SidebarReorderDropInfo{SidebarSections::reorderUUID(SidebarSection::tags),
                                SidebarReorderTarget::forSection(SidebarSection::favorites)}));

    std::unique_ptr<QMimeData> unknown(SidebarDragPayload::sectionMimeData(QStringLiteral("Tags")));
    EXPECT_TRUE(delegate.perform({unknown.get(), true}));
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(SidebarDropDelegateTest, LeavingKeepsAMarkAnotherTargetClaimed)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    auto first = SidebarDropDelegate::favoriteRow(a, highlight, center);
    auto second = SidebarDropDelegate::favoriteRow(b, highlight, center);
    first.hovered({});
    second.hovered({});
    first.exited();
    EXPECT_EQ(highlight.targetID(), b);
    second.exited();
    EXPECT_FALSE(highlight.targetID());
}

} // namespace
