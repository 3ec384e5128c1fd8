/*
 * Checks the stored list of sidebar favourites: seeding the standard ones, moving, inserting,
 * removing, and the icon and title of a row. Each test runs a SidebarFavoritesModel on its own
 * store and defaults file in a scratch folder. Rows are put in place through the store's context
 * or the model, then the model is asked to change them. The outcome is read back as
 * "name:sortOrder" strings, and a count of change notifications shows whether the model announced
 * the edit.
 */
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Support/Localization.h"
#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class SidebarFavoritesModelTest : public ::testing::Test {
protected:
    // The store has to be open before the model is made, because context() reaches through it. The
    // observer is added last, and from then on `changes` counts the posts.
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        store = ObjectStore::open(dir->filePath(QStringLiteral("store.sqlite")));
        defaults = std::make_unique<UserDefaults>(dir->filePath(QStringLiteral("defaults.json")));
        model = std::make_unique<SidebarFavoritesModel>(context(), *defaults, resolver, center);
        center.addObserver(NotificationName::tessaplumeBookmarksDidChange, &observer,
                           [this](const Notification&) { ++changes; });
    }

    ModelContext& context() { return store->mainContext(); }

    QUrl folder(const QString& name)
    {
        const QString path = dir->filePath(name);
        QDir().mkpath(path);
        return QUrl::fromLocalFile(path);
    }

    // Goes straight to the context instead of through the model, so it adds nothing to `changes`.
    // The context takes ownership of the favourite; the returned pointer is only borrowed.
    SidebarFavorite* addCustom(const QString& name, qint64 sortOrder)
    {
        auto* favorite = context().insert(std::make_unique<SidebarFavorite>(
            folder(name), SidebarFavoriteKind::custom, std::nullopt, std::nullopt, sortOrder));
        context().save();
        return favorite;
    }

    // "name:sortOrder" of every favourite in list order.
    QStringList listing()
    {
        QStringList rows;
        for (const SidebarFavorite* favorite : model->favorites())
            rows.append(favorite->displayName() + ":" + QString::number(favorite->sortOrder()));
        return rows;
    }

    // Members are destroyed in reverse order, so the model goes before the center, resolver,
    // defaults and store it was built from, and the scratch folder goes last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserDefaults> defaults;
    SidebarFavoriteResolver resolver;
    NotificationCenter center;
    QObject observer;
    std::unique_ptr<SidebarFavoritesModel> model;
    int changes = 0;
};

// The largest number in use is 4, so the eight standard kinds take 5 to 12. They are added as one
// change, with a single notification.
TEST_F(SidebarFavoritesModelTest, SeedingAppendsMissingStandardKindsOnce)
{
    addCustom(QStringLiteral("a"), 3);
    addCustom(QStringLiteral("b"), 4);
    model->seedSystemFavoritesIfNeeded();
    EXPECT_EQ(listing(),
              (QStringList{"a:3", "b:4", "home:5", "documents:6", "desktop:7", "downloads:8",
                           "applications:9", "movies:10", "music:11", "pictures:12"}));
    EXPECT_EQ(changes, 1);
    // Seeded rows hold the path / and no bookmark, whatever folder they stand for, so their stored
    // path cannot be used to tell them apart.
    for (const SidebarFavorite* favorite : model->favorites()) {
        if (favorite->kind() != SidebarFavoriteKind::custom) {
            EXPECT_EQ(favorite->pathString(), QStringLiteral("/"));
            EXPECT_FALSE(favorite->bookmarkData());
        }
    }

    // Hidden standard favourites still count as present.
    defaults->set(QStringLiteral("showFavoriteMusic"), false);
    // Hiding Music changes a setting and not the stored row. Seeding finds all eight kinds and
    // posts nothing, and 9 of the 10 rows remain visible.
    model->seedSystemFavoritesIfNeeded();
    EXPECT_EQ(changes, 1);
    int visible = 0;
    for (const SidebarFavorite* favorite : model->favorites())
        visible += model->isVisible(*favorite) ? 1 : 0;
    EXPECT_EQ(visible, 9);
}

TEST_F(SidebarFavoritesModelTest, MovedFavouriteLandsBeforeTargetAndAllAreRenumbered)
{
    QList<SidebarFavorite*> rows;
    // Numbers start as 0, 2, 4, 6. The gaps make it visible that a move renumbers the whole list
    // from 0 and not just the moved row.
    for (const char* name : {"A", "B", "C", "D"})
        rows.append(addCustom(QString::fromLatin1(name), rows.size() * 2));
    model->moveFavorite(rows[0]->id(), rows[2]->id());
    EXPECT_EQ(listing(), (QStringList{"B:0", "A:1", "C:2", "D:3"}));
    // Moving upwards: D goes before B, so B, A and C each shift down by one.
    model->moveFavorite(rows[3]->id(), rows[1]->id());
    EXPECT_EQ(listing(), (QStringList{"D:0", "B:1", "A:2", "C:3"}));
    EXPECT_EQ(changes, 2);

    // A row dropped on itself and an id that no row has both leave the list alone, and no
    // notification is posted.
    model->moveFavorite(rows[0]->id(), rows[0]->id());
    model->moveFavorite(QUuid::createUuid(), rows[0]->id());
    EXPECT_EQ(changes, 2);
}

TEST_F(SidebarFavoritesModelTest, DroppedItemsGoBeforeTheRowSkippingStoredPaths)
{
    QList<SidebarFavorite*> rows;
    for (const char* name : {"A", "B", "C"})
        rows.append(addCustom(QString::fromLatin1(name), rows.size()));
    // A is already stored under the same path, so it is skipped and keeps its place at 0. The two
    // new folders take 2 and 3 in the order given, and C moves from 2 to 4.
    model->insertFavorites({folder(QStringLiteral("new1")), folder(QStringLiteral("A")),
                            folder(QStringLiteral("new2"))},
                           rows[2]->id());
    EXPECT_EQ(listing(), (QStringList{"A:0", "B:1", "new1:2", "new2:3", "C:4"}));
    EXPECT_EQ(changes, 1);
    // Index 2 is new1. A folder added through the model carries bookmark data, unlike the seeded
    // rows.
    const SidebarFavorite* added = model->favorites()[2];
    EXPECT_EQ(added->kind(), SidebarFavoriteKind::custom);
    EXPECT_TRUE(added->bookmarkData());

    // Everything skipped on a row: nothing saved or posted.
    model->insertFavorites({folder(QStringLiteral("B"))}, rows[0]->id());
    EXPECT_EQ(changes, 1);
    // The same on the end zone still commits.
    model->insertFavorites({folder(QStringLiteral("B"))}, std::nullopt);
    EXPECT_EQ(changes, 2);
}

TEST_F(SidebarFavoritesModelTest, AppendedItemsContinueAfterLargestNumber)
{
    addCustom(QStringLiteral("A"), 0);
    addCustom(QStringLiteral("B"), 1);
    addCustom(QStringLiteral("C"), 5);
    // An unknown id appends, as the end zone does.
    model->insertFavorites({folder(QStringLiteral("x")), folder(QStringLiteral("y"))},
                           QUuid::createUuid());
    // Counting goes on from the largest number, 5, and not from the row count: using the count of
    // 3 would give x a number below C's and put it in front.
    EXPECT_EQ(listing(), (QStringList{"A:0", "B:1", "C:5", "x:6", "y:7"}));
}

TEST_F(SidebarFavoritesModelTest, OnlyCustomFavouritesAreRemovedAndGapsStay)
{
    model->seedSystemFavoritesIfNeeded();
    SidebarFavorite* custom = addCustom(QStringLiteral("mine"), 8);
    addCustom(QStringLiteral("other"), 9);
    SidebarFavorite* home = model->favorites().constFirst();
    // A standard favourite is refused without an error: the list still has its 8 seeded and 2
    // custom rows.
    model->removeFavorite(*home);
    EXPECT_EQ(model->favorites().size(), 10);
    model->removeFavorite(*custom);
    EXPECT_EQ(model->favorites().size(), 9);
    // Removal does not renumber. `other` keeps 9 although 8 is now free, so callers must not treat
    // a sort number as an index.
    EXPECT_EQ(model->favorites().constLast()->sortOrder(), 9);
}

TEST_F(SidebarFavoritesModelTest, SymbolsAndTitlesFollowTheKind)
{
    const QString file = dir->filePath(QStringLiteral("note.txt"));
    TestSupport::writeFile(file, "x");
    SidebarFavorite fileFavorite(QUrl::fromLocalFile(file), SidebarFavoriteKind::custom,
                                 std::nullopt, std::nullopt, 0);
    // This raw kind does not turn the row into the home favourite: icon, title and removability
    // all come out as for a custom one.
    fileFavorite.setKindRaw(QStringLiteral("HOME"));
    EXPECT_EQ(SidebarFavoritesModel::iconSymbol(fileFavorite, QUrl::fromLocalFile(file)), "doc");
    // Same favourite, different URL: a custom row's icon depends on whether the URL passed in is a
    // file or a folder, not on the path it stores.
    EXPECT_EQ(SidebarFavoritesModel::iconSymbol(fileFavorite, folder(QStringLiteral("d"))),
              "folder");
    EXPECT_EQ(SidebarFavoritesModel::title(fileFavorite), QStringLiteral("note.txt"));
    EXPECT_TRUE(SidebarFavoritesModel::isRemovable(fileFavorite));

    SidebarFavorite music(QUrl::fromLocalFile("/"), SidebarFavoriteKind::music,
                          QStringLiteral("music"), std::nullopt, 0);
    // A standard kind needs no URL for its icon, and its title is the localized text instead of
    // the last part of its path.
    EXPECT_EQ(SidebarFavoritesModel::iconSymbol(music, {}), "music.note");
    EXPECT_EQ(SidebarFavoritesModel::title(music), L10n::text("sidebar.music"));
}

} // namespace
