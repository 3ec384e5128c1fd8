#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Features/Tray/ViewModels/TrayDeckNode.h"
#include "Features/Tray/ViewModels/TrayPanelPlacement.h"
#include "Features/Tray/ViewModels/TrayPopupColors.h"
#include "Features/Tray/ViewModels/RemoteProtocolBadge.h"

#include <QApplication>
#include <QObject>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// Owns a small deck tree built without a store.
struct Deck {
    QObject owner;

    BookmarkFolder* folder(const QString& name, qint64 sortOrder, BookmarkFolder* parent = nullptr,
                           std::optional<QUuid> workspace = std::nullopt)
    {
        auto* group = new BookmarkFolder(name, sortOrder, parent, workspace);
        group->setParent(&owner);
        return group;
    }
    BookmarkItem* item(const QString& name, qint64 sortOrder, BookmarkFolder* in = nullptr)
    {
        auto* entry = new BookmarkItem(name, {}, sortOrder, in, false);
        entry->setParent(&owner);
        return entry;
    }
};

QStringList names(const QList<TrayDeckNode>& nodes)
{
    QStringList result;
    for (const TrayDeckNode& node : nodes)
        result.append(node.isFolder() ? node.bookmarkFolder()->name()
                                      : node.bookmarkItem()->name());
    return result;
}

} // namespace

TEST(TrayDeckNode, TopLevelShowsGroupsOfTheActiveWorkspaceAndEveryItem)
{
    Deck deck;
    const QUuid active = QUuid::createUuid();
    BookmarkFolder* shared = deck.folder("shared", 2);
    BookmarkFolder* mine = deck.folder("mine", 1, nullptr, active);
    BookmarkFolder* other = deck.folder("other", 0, nullptr, QUuid::createUuid());
    BookmarkFolder* nested = deck.folder("nested", 0, shared);
    BookmarkItem* top = deck.item("top", 1);
    BookmarkItem* late = deck.item("late", 5);
    BookmarkItem* inside = deck.item("inside", 0, shared);
    const QList<BookmarkItem*> items{top, inside, late};
    const QList<BookmarkFolder*> folders{other, nested, mine, shared};

    // Equal sortOrder: the group comes before the item.
    EXPECT_EQ(names(TrayDeckNode::rootNodes(items, folders, active)),
              QStringList({"mine", "top", "shared", "late"}));
    // Without a workspace store only groups of no workspace are listed.
    EXPECT_EQ(names(TrayDeckNode::rootNodes(items, folders, std::nullopt)),
              QStringList({"top", "shared", "late"}));
}

TEST(TrayDeckNode, ChildrenAreSubgroupsBeforeItemsOnEqualSortOrderAndKeepTheirOrder)
{
    Deck deck;
    BookmarkFolder* group = deck.folder("group", 0);
    deck.item("b", 1, group);
    deck.item("a", 1, group);
    deck.folder("sub", 1, group);
    deck.item("first", 0, group);
    EXPECT_EQ(names(TrayDeckNode::children(*group)), QStringList({"first", "sub", "b", "a"}));
}

TEST(TrayPanelPlacement, CentresUnderTheIconInsideTheAvailableWidth)
{
    const TrayPanelPlacement::Screen screen{QRect(0, 0, 1440, 900), QRect(0, 24, 1440, 876)};
    const QSize panel(280, 300);
    struct Case {
        QRect icon;
        QPoint origin;
    };
    const Case cases[] = {
        {QRect(700, 0, 28, 24), QPoint(574, 28)},    // centred, 4 below
        {QRect(1420, 0, 20, 24), QPoint(1156, 28)},  // right edge: 1440 - 280 - 4
        {QRect(2, 0, 20, 24), QPoint(4, 28)},        // left edge
        {QRect(700, 876, 28, 24), QPoint(574, 572)}, // bottom panel: above the icon
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayPanelPlacement::origin(c.icon, panel, {screen}, std::nullopt), c.origin);

    // Off every screen: the primary clamps; with none nothing is clamped.
    const QRect away(5000, 0, 20, 24);
    EXPECT_EQ(TrayPanelPlacement::origin(away, panel, {screen}, screen), QPoint(1156, 28));
    EXPECT_EQ(TrayPanelPlacement::origin(away, panel, {}, std::nullopt), QPoint(4870, 28));

    EXPECT_EQ(TrayPanelPlacement::panelSize(QSize(0, 120)), QSize(320, 200));
    EXPECT_EQ(TrayPanelPlacement::panelSize(QSize(280, 0)), QSize(320, 200));
    EXPECT_EQ(TrayPanelPlacement::panelSize(QSize(280, 120)), QSize(280, 120));
}

TEST(TrayPopupColors, OpacityAppliesOnceToTheBodyAndTwiceToTheStatusBar)
{
    struct Case {
        double opacity;
        double body;
        double statusBar;
    };
    for (const Case& c : {Case{0.5, 0.5, 0.3}, Case{1.0, 1.0, 1.0}, Case{0.95, 0.95, 0.95}}) {
        const auto colors = TrayPopupColors::fromSettings("#336699", c.opacity, "system");
        ASSERT_TRUE(colors.background);
        EXPECT_EQ(colors.background->rgb(), QColor("#336699").rgb());
        EXPECT_NEAR(colors.background->alphaF(), c.body, 0.01);
        EXPECT_NEAR(colors.statusBarBackground()->alphaF(), c.statusBar, 0.01);
        EXPECT_FALSE(colors.foreground);
    }

    const auto system = TrayPopupColors::fromSettings("system", 0.5, "system");
    EXPECT_FALSE(system.background);
    EXPECT_FALSE(system.statusBarBackground());

    // No colour text: the control background, for the text colour too.
    const auto junk = TrayPopupColors::fromSettings("purple-ish", 1.0, "nope");
    const QColor control = QApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(junk.background->rgb(), control.rgb());
    EXPECT_EQ(junk.foreground->rgb(), control.rgb());
}

TEST(RemoteProtocolBadge, UnknownProtocolsShowAsSftp)
{
    using B = RemoteProtocolBadge;
    EXPECT_EQ(B::forProtocolRaw("sftp"), (B{"lock.shield", "SFTP"}));
    EXPECT_EQ(B::forProtocolRaw("ftp"), (B{"network", "FTP"}));
    EXPECT_EQ(B::forProtocolRaw("ftps"), (B{"lock.network", "FTP+TLS"}));
    EXPECT_EQ(B::forProtocolRaw("s3"), (B{"cloud", "Amazon S3"}));
    EXPECT_EQ(B::forProtocolRaw("gopher"), (B{"lock.shield", "SFTP"}));
}
