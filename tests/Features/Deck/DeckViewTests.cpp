#include "Features/Deck/Views/DeckView.h"

#include "Common/UI/RenameTextField.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Features/Deck/ViewModels/BookmarkRepository.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/BookmarkChip.h"
#include "Features/Deck/Views/DeckDropSeparator.h"
#include "Features/Deck/Views/DeckPopupList.h"
#include "Features/Deck/Views/FolderEditSheet.h"
#include "Features/Deck/Views/FolderGroupPopover.h"
#include "Features/Deck/Views/FolderPopoverRow.h"
#include "Features/Deck/Views/RecentFoldersChip.h"
#include "Features/Deck/Views/RemoteConnectionsChip.h"
#include "Infrastructure/Persistence/BookmarkResolver.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include "Support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class DeckViewTest : public ::testing::Test {
protected:
    DeckView& view()
    {
        if (!m_view) {
            m_view = std::make_unique<DeckView>(DeckViewServices{
                m_model, m_store->mainContext(), *m_workspaces, m_recent, m_defaults});
            m_view->resize(800, 40);
            m_view->show();
        }
        return *m_view;
    }
    void settle() { QCoreApplication::processEvents(); }
    QUrl file(const QString& name)
    {
        TestSupport::writeFile(m_dir->filePath(name));
        return QUrl::fromLocalFile(m_dir->filePath(name));
    }
    QStringList chipNames()
    {
        settle();
        QStringList names;
        for (const BookmarkChip* chip : view().chips())
            names << chip->node().name();
        return names;
    }
    void drop(QWidget& target, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        QDropEvent event(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        const bool delivered = QCoreApplication::sendEvent(&target, &event);
        EXPECT_TRUE(delivered);
        settle();
    }

    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
    std::unique_ptr<ObjectStore> m_store = ObjectStore::open(m_dir->filePath("store.sqlite"));
    UserDefaults m_defaults{m_dir->filePath("defaults.json")};
    RecentFoldersStore m_recent{m_defaults};
    std::unique_ptr<WorkspaceStore> m_workspaces =
        WorkspaceStore::bootstrap(m_dir->filePath("workspaces.json"));
    BookmarkRepository m_repository{m_store->mainContext()};
    NavigationCoordinator::Services services()
    {
        NavigationCoordinator::Services services;
        services.defaults = &m_defaults;
        services.recentFolders = &m_recent;
        return services;
    }

    NavigationCoordinator m_coordinator{services(), QUrl::fromLocalFile(m_dir->path())};
    BookmarkResolver m_resolver;
    DeckViewModel m_model{m_repository, m_coordinator, m_resolver};
    std::unique_ptr<DeckView> m_view;
};

TEST_F(DeckViewTest, BandHeightFollowsTheChipSettings)
{
    EXPECT_EQ(view().height(), 31);
    m_defaults.set(DeckChipStyle::fontSizeKey, 20);
    m_defaults.set(DeckChipStyle::verticalMarginKey, 0);
    EXPECT_EQ(view().height(), 30);
}

TEST_F(DeckViewTest, FreshDeckShowsOneGapAndFilesDroppedOnTheBarBecomeChips)
{
    EXPECT_FALSE(view().showsEmptyHint());
    settle();
    ASSERT_EQ(view().separators().size(), 1);
    drop(view(), {file("first.txt")});
    EXPECT_EQ(m_model.errorMessage(), std::nullopt);
    EXPECT_EQ(m_store->mainContext().fetch<BookmarkItem>().size(), 1);
    EXPECT_EQ(chipNames(), QStringList{"first.txt"});
    // A plain file dropped on a gap changes nothing.
    drop(*view().separators().first(), {file("ignored.txt")});
    EXPECT_EQ(chipNames(), QStringList{"first.txt"});
}

TEST_F(DeckViewTest, EmptyHintAndPaddingDependOnTheFixedChips)
{
    m_defaults.set(DeckView::showFavoritesKey, false);
    settle();
    EXPECT_TRUE(view().showsEmptyHint()); // home and recent folders do not hide it
    EXPECT_NE(view().homeChip(), nullptr);
    EXPECT_EQ(view().remoteConnectionsChip(), nullptr); // no saved server
    EXPECT_EQ(view().nodeRowLeadingPadding(), 0);
    m_defaults.set(DeckView::showHomeKey, false);
    m_defaults.set(DeckView::showRecentFoldersKey, false);
    settle();
    EXPECT_EQ(view().nodeRowLeadingPadding(), 4);
}

TEST_F(DeckViewTest, ShowsTopLevelNodesOfTheActiveWorkspaceGroupsFirstOnTies)
{
    ModelContext& context = m_store->mainContext();
    const QUuid other = QUuid::createUuid();
    auto* group = context.insert(std::make_unique<BookmarkFolder>("G", 1, nullptr, std::nullopt));
    context.insert(std::make_unique<BookmarkItem>("e", "x", 1, nullptr, false));
    context.insert(std::make_unique<BookmarkItem>("", "", 0, nullptr, true));
    context.insert(std::make_unique<BookmarkItem>("nested", "x", 0, group, false));
    context.insert(std::make_unique<BookmarkFolder>("W", 2, nullptr, other));
    context.save();
    EXPECT_EQ(chipNames(), (QStringList{"G", "e"}));
    m_workspaces->setActiveWorkspaceID(other);
    EXPECT_EQ(chipNames(), (QStringList{"G", "e", "W"}));
}

TEST_F(DeckViewTest, AddMenuGroupsAndHomeChip)
{
    const QList<QAction*> actions = view().addButton()->menu()->actions();
    ASSERT_EQ(actions.size(), 5);
    actions[4]->trigger(); // a group of the active workspace
    actions[3]->trigger(); // a group of every workspace
    EXPECT_EQ(chipNames().size(), 2);
    m_workspaces->setActiveWorkspaceID(QUuid::createUuid());
    EXPECT_EQ(chipNames().size(), 1);

    AppFolders::setRealHomeOverride(m_dir->filePath("home"));
    QDir().mkpath(m_dir->filePath("home"));
    view().homeChip()->click();
    EXPECT_EQ(m_coordinator.activeTab()->history().current,
              QUrl::fromLocalFile(m_dir->filePath("home")));
    AppFolders::setRealHomeOverride({});
}

TEST_F(DeckViewTest, ReselectPromptRemovesTheLostEntry)
{
    m_model.addURLs({file("lost.txt")}, nullptr);
    BookmarkItem* item = m_store->mainContext().fetch<BookmarkItem>().first();
    view();
    m_model.setReselectingItem(item);
    ASSERT_NE(view().alert(), nullptr);
    QPushButton* remove = nullptr;
    for (QAbstractButton* button : view().alert()->buttons())
        if (view().alert()->buttonRole(button) == QMessageBox::DestructiveRole)
            remove = static_cast<QPushButton*>(button);
    ASSERT_NE(remove, nullptr);
    remove->click();
    settle();
    EXPECT_EQ(m_model.reselectingItem(), nullptr);
    EXPECT_TRUE(chipNames().isEmpty());
}

TEST_F(DeckViewTest, ErrorAlertShowsTheMessageVerbatimAndClearsIt)
{
    view();
    m_model.setErrorMessage(QStringLiteral("<b>disk</b> full"));
    ASSERT_NE(view().alert(), nullptr);
    EXPECT_EQ(view().alert()->text(), "<b>disk</b> full");
    EXPECT_EQ(view().alert()->textFormat(), Qt::PlainText);
    view().alert()->buttons().first()->click();
    settle();
    EXPECT_EQ(m_model.errorMessage(), std::nullopt);
}

TEST_F(DeckViewTest, GroupChipTogglesItsPopoverAndHoverModeClosesAfterADelay)
{
    m_model.addFolderGroup("G", nullptr, std::nullopt);
    m_model.addURLs({file("a"), file("b")}, m_store->mainContext().fetch<BookmarkFolder>().first());
    ASSERT_EQ(chipNames(), QStringList{"G"});
    BookmarkChip* chip = view().chips().first();
    QTest::mouseClick(chip, Qt::LeftButton);
    settle();
    EXPECT_EQ(m_model.hoveredFolderID(), chip->node().id());
    ASSERT_NE(chip->popover(), nullptr);
    QList<FolderPopoverRow*> rows = chip->popover()->findChildren<FolderPopoverRow*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->index(), 1);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(m_model.hoveredFolderID(), std::nullopt);

    // Click mode ignores hovering; any other stored mode hovers.
    chip->pointerEntered();
    EXPECT_EQ(m_model.hoveredFolderID(), std::nullopt);
    m_defaults.set(BookmarkChip::groupOpenModeKey, "sometimes");
    chip->setDelays(10, 10);
    chip->pointerEntered();
    EXPECT_EQ(m_model.hoveredFolderID(), chip->node().id());
    chip->pointerLeft();
    chip->popoverHoverChanged(true); // entering the popover keeps it open
    QTest::qWait(30);
    EXPECT_EQ(m_model.hoveredFolderID(), chip->node().id());
    chip->popoverHoverChanged(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_model.hoveredFolderID().has_value(); }, 10000));
}

TEST_F(DeckViewTest, DragRestingOnAGroupOpensItsPopoverAndDropsLandInside)
{
    m_model.addFolderGroup("G", nullptr, std::nullopt);
    ASSERT_EQ(chipNames(), QStringList{"G"});
    BookmarkChip* chip = view().chips().first();
    chip->setDelays(10, 10);
    QMimeData data;
    data.setUrls({file("dropped")});
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chip, &enter);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_model.hoveredFolderID() == std::optional<QUuid>(chip->node().id()); }, 10000));
    BookmarkFolder* group = chip->node().asFolder();
    QDropEvent dropEvent(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chip, &dropEvent);
    settle();
    ASSERT_EQ(m_repository.children(*group).size(), 1);
    EXPECT_EQ(m_repository.children(*group).first().name(), "dropped");
}

TEST_F(DeckViewTest, PopoverBeyondTheDepthLimitListsNothing)
{
    m_model.addFolderGroup("G", nullptr, std::nullopt);
    BookmarkFolder* group = m_store->mainContext().fetch<BookmarkFolder>().first();
    m_model.addURLs({file("a")}, group);
    FolderGroupPopover deep(*group, 2, BookmarkChip::kPopoverMaxDepth, m_model);
    EXPECT_TRUE(deep.findChildren<FolderPopoverRow*>().isEmpty());
    FolderGroupPopover shallow(*group, 1, BookmarkChip::kPopoverMaxDepth, m_model);
    EXPECT_EQ(shallow.findChildren<FolderPopoverRow*>().size(), 1);
}

TEST_F(DeckViewTest, RenameFieldEndsWithEscapeOrReturn)
{
    m_model.addURLs({file("old")}, nullptr);
    ASSERT_EQ(chipNames(), QStringList{"old"});
    BookmarkChip* chip = view().chips().first();
    m_model.setRenamingNodeID(chip->node().id());
    ASSERT_NE(chip->renameField(), nullptr);
    QTest::keyClick(chip->renameField(), Qt::Key_Escape);
    EXPECT_EQ(m_model.renamingNodeID(), std::nullopt);
    EXPECT_EQ(chip->node().name(), "old");

    m_model.setRenamingNodeID(chip->node().id());
    chip->renameField()->selectAll();
    QTest::keyClicks(chip->renameField(), "  New name ");
    QTest::keyClick(chip->renameField(), Qt::Key_Return);
    EXPECT_EQ(m_model.renamingNodeID(), std::nullopt);
    EXPECT_EQ(chipNames(), QStringList{"New name"});
}

TEST(FolderEditSheet, SavesTrimmedNameAndSymbolOnlyOnSave)
{
    BookmarkFolder folder("Old", 0, nullptr, std::nullopt);
    folder.setIconSymbol("custom.symbol");
    {
        FolderEditSheet sheet(folder);
        sheet.chooseSymbol("star.fill");
        sheet.nameField()->setText("changed");
        sheet.reject();
    }
    EXPECT_EQ(folder.name(), "Old");
    EXPECT_EQ(folder.iconSymbol(), "custom.symbol");

    FolderEditSheet sheet(folder);
    EXPECT_EQ(sheet.draftSymbol(), "custom.symbol");
    sheet.nameField()->setText(" \n ");
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    sheet.nameField()->setText("  My  Group \n");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    sheet.saveButton()->click();
    EXPECT_EQ(folder.name(), "My  Group");
    EXPECT_EQ(folder.iconSymbol(), "custom.symbol");
    EXPECT_EQ(FolderEditSheet::availableSymbols().size(), 37);
    EXPECT_EQ(FolderEditSheet::availableSymbols().first(), "folder.fill");
}

TEST(DeckFixedChips, ProtocolLooksAndVisibleRecentFolders)
{
    using Look = RemoteConnectionsChip::ProtocolLook;
    EXPECT_EQ(RemoteConnectionsChip::protocolLook("sftp"), (Look{"lock.shield", "SFTP"}));
    EXPECT_EQ(RemoteConnectionsChip::protocolLook("ftp"), (Look{"network", "FTP"}));
    EXPECT_EQ(RemoteConnectionsChip::protocolLook("ftps"), (Look{"lock.network", "FTP+TLS"}));
    EXPECT_EQ(RemoteConnectionsChip::protocolLook("s3"), (Look{"cloud", "Amazon S3"}));
    EXPECT_EQ(RemoteConnectionsChip::protocolLook("SMB"), (Look{"lock.shield", "SFTP"}));

    const auto dir = TestSupport::makeScratchDir();
    QDir().mkpath(dir->filePath("kept"));
    TestSupport::writeFile(dir->filePath("file"));
    const QList<RecentFolderEntry> entries{{dir->filePath("gone"), std::nullopt},
                                           {dir->filePath("file"), std::nullopt},
                                           {dir->filePath("kept"), std::nullopt},
                                           {dir->filePath("silent"), std::nullopt}};
    PathProbe::Answers kinds;
    for (const RecentFolderEntry& entry : entries)
        kinds.insert(entry.path, PathProbe::statNow(entry.path));
    // A folder whose file system stopped answering stays listed, marked.
    kinds.insert(dir->filePath("silent"), PathProbe::Kind::notAnswering);
    const auto visible = RecentFoldersChip::visibleEntries(entries, kinds);
    ASSERT_EQ(visible.size(), 2);
    EXPECT_EQ(visible.first().path, dir->filePath("kept"));
    EXPECT_EQ(visible.last().path, dir->filePath("silent"));
}

} // namespace

TEST_F(DeckViewTest, TheFavouritesChipOpensAFavouriteWhereTheSidebarWould)
{
    // A standard favourite whose stored path went stale still opens its standard folder.
    m_store->mainContext().insert(std::make_unique<SidebarFavorite>(
        QUrl::fromLocalFile(m_dir->filePath("old/Documents")), SidebarFavoriteKind::documents,
        std::nullopt, std::nullopt, 0));
    m_store->mainContext().save();
    auto* chip = qobject_cast<FavoritesChip*>(view().favoritesChip());
    ASSERT_NE(chip, nullptr);
    chip->togglePopup();
    ASSERT_NE(chip->popup(), nullptr);
    chip->popup()->clickRow(0);
    EXPECT_EQ(m_coordinator.activeTab()->history().current,
              SidebarFavoriteResolver::systemURL(SidebarFavoriteKind::documents));
}

TEST_F(DeckViewTest, ARightClickOnAFavouriteRowLeavesNoEmptyMenuBehind)
{
    // One favourite whose folder is listed in a menu, one whose folder is gone.
    QDir().mkpath(m_dir->filePath("Projects/inner"));
    for (const char* path : {"Projects", "Gone"}) {
        m_store->mainContext().insert(std::make_unique<SidebarFavorite>(
            QUrl::fromLocalFile(m_dir->filePath(QString::fromLatin1(path))),
            SidebarFavoriteKind::custom, std::nullopt, std::nullopt, 0));
    }
    m_store->mainContext().save();
    auto* chip = qobject_cast<FavoritesChip*>(view().favoritesChip());
    ASSERT_NE(chip, nullptr);

    for (int row = 0; row < 2; ++row) {
        if (!chip->popup())
            chip->togglePopup();
        ASSERT_NE(chip->popup(), nullptr);
        QWidget* rowWidget = chip->popup()->layout()->itemAt(row)->widget();
        ASSERT_NE(rowWidget, nullptr);
        // Every menu that opens is looked at and closed again, as a user's Escape would.
        QStringList menus;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menus << (menu->actions().isEmpty() ? "empty" : "entries");
                menu->close();
            }
        });
        watcher.start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                rowWidget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(rowWidget, &event);
        watcher.stop();
        EXPECT_FALSE(menus.contains("empty")) << row << menus.join(' ').toStdString();
    }
}
