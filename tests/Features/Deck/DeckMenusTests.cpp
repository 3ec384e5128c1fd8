#include "Features/Deck/Views/InstantListMenu.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/InstantListSource.h"
#include "Features/Deck/Views/FavoritesChip.h"
#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"

#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct FakeSource : InstantListSource {
    std::optional<QUrl> root;
    QList<std::pair<QUrl, bool>> opened;
    std::optional<QUrl> instantListRootURL(BookmarkItem&) override { return root; }
    void openChild(const QUrl& url, bool isDirectory) override
    {
        opened.append({url, isDirectory});
    }
};

QStringList describe(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            entries << "---";
        else
            entries << action->text() + (action->menu() ? ">" : "")
                           + (action->isEnabled() ? "" : " (off)");
    }
    return entries;
}

// A level once its listing, which comes from the blocking-work pool, has arrived.
static const QMenu& listed(const QMenu& menu)
{
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QAction*> actions = menu.actions();
            return std::none_of(actions.cbegin(), actions.cend(), [](const QAction* action) {
                return action->objectName() == QLatin1String("checking");
            });
        },
        20000));
    return menu;
}

TEST(InstantListMenu, HeaderThenFoldersFirstWithLazySubmenus)
{
    BookmarkItem item("x", {}, 0, nullptr, false);
    FakeSource source;
    InstantListMenu::Options none;
    EXPECT_EQ(InstantListMenu::make(item, source.weakReference(), none), nullptr);

    InstantListMenu::Options header;
    header.header = {InstantListHeaderEntry::action("Open", [] {})};
    EXPECT_EQ(describe(*InstantListMenu::make(item, source.weakReference(), header)), QStringList{"Open"});

    const auto dir = TestSupport::makeScratchDir();
    source.root = QUrl::fromLocalFile(dir->path());
    EXPECT_EQ(describe(listed(*InstantListMenu::make(item, source.weakReference(), header))),
              (QStringList{"Open", "---", L10n::text("tessaplume.menu.empty") + " (off)"}));

    QDir().mkpath(dir->filePath("sub/inner"));
    TestSupport::writeFile(dir->filePath("a&b.txt"));
    const auto menu = InstantListMenu::make(item, source.weakReference(), none);
    EXPECT_EQ(describe(listed(*menu)), (QStringList{"sub>", "a&&b.txt"}));
    QMenu* submenu = menu->actions().first()->menu();
    EXPECT_TRUE(submenu->actions().isEmpty()); // listed only when it opens
    emit submenu->aboutToShow();
    EXPECT_EQ(describe(listed(*submenu)), QStringList{"inner>"});

    menu->actions().at(1)->trigger();
    ASSERT_EQ(source.opened.size(), 1);
    EXPECT_EQ(source.opened.first().first, QUrl::fromLocalFile(dir->filePath("a&b.txt")));
    EXPECT_FALSE(source.opened.first().second);
}

TEST(InstantListMenu, EveryLevelTakesTheColoursAndTheLookTheBackgroundChooses)
{
    const QPalette base = QApplication::palette();
    struct Case {
        std::optional<QColor> background, foreground;
        QColor text;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, base.color(QPalette::Text)},
        {QColor("#202020"), std::nullopt, Qt::white},
        {QColor(128, 128, 128), std::nullopt, Qt::black}, // luminance just above one half
        {QColor(127, 127, 127), std::nullopt, Qt::white},
        {QColor("#f0f0f0"), QColor("#ff0000"), QColor("#ff0000")},
    };
    for (const Case& c : cases) {
        const QPalette palette = InstantListMenu::appearance(base, c.background, c.foreground);
        EXPECT_EQ(palette.color(QPalette::Text), c.text) << c.text.name().toStdString();
        EXPECT_EQ(palette.color(QPalette::Window),
                  c.background.value_or(base.color(QPalette::Window)));
        // The empty folder's disabled entry: the title colour at half opacity.
        QColor dimmed = c.text;
        dimmed.setAlphaF(0.5f);
        if (c.background || c.foreground) {
            EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), dimmed);
        }
    }

    const auto dir = TestSupport::makeScratchDir();
    QDir().mkpath(dir->filePath("sub"));
    BookmarkItem item("x", {}, 0, nullptr, false);
    FakeSource source;
    source.root = QUrl::fromLocalFile(dir->path());
    InstantListMenu::Options dark;
    dark.background = QColor("#202020");
    const auto menu = InstantListMenu::make(item, source.weakReference(), dark);
    QMenu* submenu = listed(*menu).actions().first()->menu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->palette().color(QPalette::Window), QColor("#202020"));
    EXPECT_EQ(submenu->palette().color(QPalette::Text), QColor(Qt::white));
}

TEST(FavoritesChip, RowSymbolsAndNamesByKind)
{
    const auto dir = TestSupport::makeScratchDir();
    TestSupport::writeFile(dir->filePath("file"));
    struct Case {
        SidebarFavoriteKind kind;
        QString path;
        QString symbol;
        QString name;
    };
    const Case cases[] = {
        {SidebarFavoriteKind::documents, dir->path(), "doc", L10n::text("sidebar.documents")},
        {SidebarFavoriteKind::applications, "/Applications", "square.grid.3x3",
         L10n::text("sidebar.applications")},
        {SidebarFavoriteKind::custom, dir->path(), "folder", "Mine"},
        {SidebarFavoriteKind::custom, dir->filePath("file"), "doc", "Mine"},
        {SidebarFavoriteKind::custom, dir->filePath("gone"), "doc", "Mine"},
    };
    for (const Case& c : cases) {
        const QUrl url = QUrl::fromLocalFile(c.path);
        SidebarFavorite favorite(url, c.kind, QStringLiteral("Mine"), std::nullopt, 0);
        EXPECT_EQ(SidebarFavoritesModel::iconSymbol(favorite, url), c.symbol)
            << c.path.toStdString();
        EXPECT_EQ(SidebarFavoritesModel::title(favorite), c.name);
    }
}

} // namespace
