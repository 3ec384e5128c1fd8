#include "Features/Deck/ViewModels/DeckViewModel.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/BookmarkRepository.h"
#include "Features/Deck/ViewModels/DeckDropActions.h"
#include "Features/Deck/ViewModels/DeckNodeReference.h"
#include "Features/Deck/ViewModels/DirectoryChildEntry.h"
#include "Infrastructure/Persistence/BookmarkResolver.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QMimeData>
#include <QSet>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

class DeckViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WorkspaceOpener::setHandler([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        NotificationCenter::defaultCenter().addObserver(
            NotificationName::tessaplumeBookmarksDidChange, &m_observer,
            [this](const Notification&) { ++m_posts; });
        m_model.setUndoManager(&m_undo);
    }
    void TearDown() override { WorkspaceOpener::setHandler({}); }

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QUrl file(const QString& name)
    {
        TestSupport::writeFile(path(name));
        return QUrl::fromLocalFile(path(name));
    }
    QUrl folder(const QString& name)
    {
        QDir().mkpath(path(name));
        return QUrl::fromLocalFile(path(name));
    }
    QStringList rootNames() const
    {
        QStringList names;
        for (const BookmarkNode& node : m_repository.rootNodes())
            names << node.name();
        return names;
    }
    QStringList childNames(BookmarkFolder& group) const
    {
        QStringList names;
        for (const BookmarkNode& node : m_repository.children(group))
            names << (node.isItem() && node.asItem()->isSeparator() ? "|" : node.name());
        return names;
    }
    BookmarkItem* rootItem(const QString& name) const
    {
        for (const BookmarkNode& node : m_repository.rootNodes())
            if (node.isItem() && node.name() == name)
                return node.asItem();
        return nullptr;
    }
    BookmarkFolder* rootGroup(const QString& name) const
    {
        for (const BookmarkNode& node : m_repository.rootNodes())
            if (node.isFolder() && node.name() == name)
                return node.asFolder();
        return nullptr;
    }

    static QObject* folderModel(const QUrl&) { return new QObject; }

    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
    std::unique_ptr<ObjectStore> m_store = ObjectStore::open(m_dir->filePath("store.sqlite"));
    mutable BookmarkRepository m_repository{m_store->mainContext()};
    static NavigationCoordinator::Services services()
    {
        NavigationCoordinator::Services services;
        services.folderModels.makeFolderModel = &folderModel;
        return services;
    }

    NavigationCoordinator m_coordinator{services(), QUrl::fromLocalFile(m_dir->path())};
    BookmarkResolver m_resolver;
    DeckViewModel m_model{m_repository, m_coordinator, m_resolver};
    QUndoStack m_undo;
    QList<QUrl> m_opened;
    QObject m_observer;
    int m_posts = 0;
};

QUrl activeFolder(const NavigationCoordinator& coordinator)
{
    return coordinator.activeTab()->history().current;
}

TEST_F(DeckViewModelTest, OpeningAFolderNavigatesTheActivePanel)
{
    m_model.addURLs({folder("docs")}, nullptr);
    m_model.openInActivePanel(*rootItem("docs"));
    EXPECT_EQ(activeFolder(m_coordinator), QUrl::fromLocalFile(path("docs")));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(DeckViewModelTest, OpeningAFileOpensItAndSelectsItInItsFolder)
{
    const QUrl report = file("docs/report.txt");
    m_model.addURLs({report}, nullptr);
    m_model.openInActivePanel(*rootItem("report.txt"));
    EXPECT_EQ(m_opened, QList<QUrl>{report});
    EXPECT_EQ(activeFolder(m_coordinator), QUrl::fromLocalFile(path("docs")));
    QObject* model = m_coordinator.activeTab()->viewModel();
    EXPECT_EQ(model->property("selectedItemIDs").value<QSet<QUrl>>(), QSet<QUrl>{report});

    // Already in its folder (spelled differently): no second navigation, still selected.
    m_coordinator.navigate(QUrl::fromLocalFile(path("docs/../docs/")));
    const auto historyBefore = m_coordinator.activeTab()->history();
    model->setProperty("selectedItemIDs", QVariant::fromValue(QSet<QUrl>{}));
    m_model.openChild(report, false);
    EXPECT_EQ(m_coordinator.activeTab()->history(), historyBefore);
    EXPECT_EQ(model->property("selectedItemIDs").value<QSet<QUrl>>(), QSet<QUrl>{report});
}

TEST_F(DeckViewModelTest, UnresolvableAndMissingTargetsAreReportedDifferently)
{
    auto* broken = m_store->mainContext().insert(
        std::make_unique<BookmarkItem>("broken", "junk", 0, nullptr, false));
    m_model.openInActivePanel(*broken);
    EXPECT_EQ(m_model.reselectingItem(), broken);
    EXPECT_EQ(m_model.errorMessage(), std::nullopt);

    m_model.setReselectingItem(nullptr);
    m_model.addURLs({file("gone.txt")}, nullptr);
    QFile::remove(path("gone.txt"));
    BookmarkItem* gone = rootItem("gone.txt");
    m_resolver.invalidate(*gone);
    m_model.openInActivePanel(*gone);
    // Resolution is by path, so a deleted target cannot resolve: it is re-picked.
    EXPECT_EQ(m_model.reselectingItem(), gone);
}

TEST_F(DeckViewModelTest, AddingFailuresAreLoggedAsMessagesNotThrown)
{
    m_model.addURLs({}, nullptr);
    EXPECT_EQ(m_posts, 0);
    m_model.addURLs({QUrl::fromLocalFile(path("missing"))}, nullptr);
    EXPECT_TRUE(m_model.errorMessage().has_value());
    EXPECT_EQ(m_posts, 0);
    EXPECT_EQ(m_undo.count(), 0);
}

TEST_F(DeckViewModelTest, AddURLsAtPositionKeepsTheGivenOrder)
{
    m_model.addURLs({file("a"), file("b")}, nullptr);
    m_model.addURLs({file("x"), file("y")}, nullptr, 0);
    EXPECT_EQ(rootNames(), (QStringList{"x", "y", "a", "b"}));
    m_model.addURLs({file("z")}, nullptr, 99);
    EXPECT_EQ(rootNames().last(), "z");
    EXPECT_EQ(m_undo.count(), 0);
}

TEST_F(DeckViewModelTest, AddURLUndoRemovesAndRedoRestoresAtTheEnd)
{
    m_model.addURL(file("a"), nullptr);
    m_model.addURL(file("b"), nullptr);
    EXPECT_EQ(m_undo.undoText(), L10n::text("undo.add_bookmark"));
    m_undo.undo();
    EXPECT_EQ(rootNames(), QStringList{"a"});
    m_undo.redo();
    EXPECT_EQ(rootNames(), (QStringList{"a", "b"}));
    // The restored entry is saved, not left pending.
    EXPECT_FALSE(m_store->mainContext().hasChanges());
}

TEST_F(DeckViewModelTest, FolderGroupsBindWorkspacesOnlyAtTheTopAndOpenRename)
{
    const QUuid workspace = QUuid::createUuid();
    m_model.addFolderGroup("Top", nullptr, workspace);
    BookmarkFolder* top = rootGroup("Top");
    EXPECT_EQ(top->workspaceID(), workspace);
    EXPECT_EQ(m_model.renamingNodeID(), top->id());
    m_model.addFolderGroup("Inner", top, workspace);
    EXPECT_EQ(m_repository.children(*top).first().asFolder()->workspaceID(), std::nullopt);
    EXPECT_EQ(m_undo.undoText(), L10n::text("undo.add_folder"));
}

TEST_F(DeckViewModelTest, UndoingAGroupRemovalBringsBackAnEmptyUnboundGroup)
{
    m_model.addFolderGroup("G", nullptr, QUuid::createUuid());
    BookmarkFolder* g = rootGroup("G");
    g->setIconSymbol("star");
    m_model.addURLs({file("inside")}, g);
    m_model.addURLs({file("after")}, nullptr);
    m_undo.clear();

    m_model.remove(BookmarkNode::folder(g));
    EXPECT_EQ(m_undo.undoText(), L10n::text("undo.remove_bookmark"));
    m_undo.undo();
    BookmarkFolder* back = rootGroup("G");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rootNames(), (QStringList{"after", "G"}));
    EXPECT_TRUE(m_repository.children(*back).isEmpty());
    EXPECT_EQ(back->workspaceID(), std::nullopt);
    EXPECT_EQ(back->iconSymbol(), "folder.fill");
    EXPECT_FALSE(m_undo.canRedo());
}

TEST_F(DeckViewModelTest, EntryOfARemovedGroupComesBackAtTheTopLevel)
{
    m_model.addFolderGroup("G", nullptr, std::nullopt);
    BookmarkFolder* g = rootGroup("G");
    m_model.addURLs({file("e")}, g);
    m_model.remove(m_repository.children(*g).first());
    m_model.remove(BookmarkNode::folder(g));
    m_undo.undo();
    m_undo.undo();
    EXPECT_EQ(rootNames(), (QStringList{"G", "e"}));
    EXPECT_TRUE(m_repository.children(*rootGroup("G")).isEmpty());
}

TEST_F(DeckViewModelTest, SeparatorUndoAndRedoGoToTheEndOfTheGroup)
{
    m_model.addFolderGroup("G", nullptr, std::nullopt);
    BookmarkFolder* g = rootGroup("G");
    m_model.addURLs({file("a"), file("b"), file("c")}, g);
    m_model.addSeparator(m_repository.children(*g).first(), *g);
    EXPECT_EQ(childNames(*g), (QStringList{"a", "|", "b", "c"}));
    EXPECT_EQ(m_undo.undoText(), L10n::text("undo.add_separator"));
    m_undo.undo();
    EXPECT_EQ(childNames(*g), (QStringList{"a", "b", "c"}));
    m_undo.redo();
    EXPECT_EQ(childNames(*g), (QStringList{"a", "b", "c", "|"}));

    m_model.remove(m_repository.children(*g).last());
    EXPECT_EQ(m_undo.undoText(), L10n::text("undo.remove_separator"));
    m_undo.undo();
    EXPECT_EQ(childNames(*g), (QStringList{"a", "b", "c", "|"}));
}

TEST_F(DeckViewModelTest, RenameRegistersUndoEvenWhenNothingChanged)
{
    m_model.addURLs({file("a")}, nullptr);
    const BookmarkNode node = BookmarkNode::item(rootItem("a"));
    m_model.setRenamingNodeID(node.id());
    m_model.finishRename(node, "   ");
    EXPECT_EQ(node.name(), "a");
    EXPECT_EQ(m_model.renamingNodeID(), std::nullopt);
    EXPECT_EQ(m_undo.undoText(), L10n::text("undo.rename"));

    m_model.finishRename(node, " Alpha ");
    EXPECT_EQ(node.name(), "Alpha");
    m_undo.undo();
    EXPECT_EQ(node.name(), "a");
}

TEST_F(DeckViewModelTest, WithoutUndoManagerNothingIsRegistered)
{
    m_model.setUndoManager(nullptr);
    m_model.addURL(file("a"), nullptr);
    m_model.remove(BookmarkNode::item(rootItem("a")));
    EXPECT_TRUE(rootNames().isEmpty());
    EXPECT_EQ(m_undo.count(), 0);
}

TEST_F(DeckViewModelTest, MoveWithinSiblingsStopsAtTheEnds)
{
    m_model.addURLs({file("a"), file("b"), file("c")}, nullptr);
    struct Case {
        const char* name;
        int direction;
        QStringList expected;
    };
    const Case cases[] = {
        {"a", -1, {"a", "b", "c"}},
        {"c", +1, {"a", "b", "c"}},
        {"c", -3, {"c", "a", "b"}},
        {"c", +1, {"a", "c", "b"}},
    };
    for (const Case& c : cases) {
        m_model.moveWithinSiblings(BookmarkNode::item(rootItem(c.name)), c.direction, nullptr);
        EXPECT_EQ(rootNames(), c.expected) << c.name << c.direction;
    }
}

TEST_F(DeckViewModelTest, FindNodeSearchesNestedGroups)
{
    m_model.addFolderGroup("Outer", nullptr, std::nullopt);
    m_model.addFolderGroup("Inner", rootGroup("Outer"), std::nullopt);
    BookmarkFolder* inner = m_repository.children(*rootGroup("Outer")).first().asFolder();
    m_model.addURLs({file("deep")}, inner);
    const BookmarkNode deep = m_repository.children(*inner).first();
    EXPECT_EQ(m_model.findNode(deep.id()), deep);
    EXPECT_EQ(m_model.findNode(QUuid::createUuid()), std::nullopt);
}

TEST_F(DeckViewModelTest, RelocateRepointsAndRenames)
{
    m_model.addURLs({file("old.txt")}, nullptr);
    BookmarkItem* entry = rootItem("old.txt");
    EXPECT_TRUE(m_resolver.resolve(*entry).isResolved());
    const QUrl target = file("new.txt");
    m_model.relocate(*entry, target);
    EXPECT_EQ(entry->name(), "new.txt");
    EXPECT_EQ(m_resolver.resolve(*entry).url, target);
    EXPECT_FALSE(m_store->mainContext().hasChanges());
}

TEST_F(DeckViewModelTest, InstantListRootIsOnlyAFolder)
{
    m_model.addURLs({folder("dir"), file("plain.txt")}, nullptr);
    EXPECT_EQ(m_model.instantListRootURL(*rootItem("dir")), QUrl::fromLocalFile(path("dir")));
    EXPECT_EQ(m_model.instantListRootURL(*rootItem("plain.txt")), std::nullopt);
}

TEST(DirectoryChildEntry, ListsFoldersFirstInStandardOrderWithoutHiddenItems)
{
    const auto dir = TestSupport::makeScratchDir();
    for (const char* name : {"b/", "A/", "a.txt", "c", "file10", "file2", ".hidden"}) {
        const QString entry = dir->filePath(name);
        if (entry.endsWith('/'))
            QDir().mkpath(entry);
        else
            TestSupport::writeFile(entry);
    }
    const auto listing = DirectoryChildEntry::listing(QUrl::fromLocalFile(dir->path()));
    ASSERT_TRUE(listing.has_value());
    QStringList names;
    for (const DirectoryChildEntry& entry : *listing)
        names << entry.name + (entry.isDirectory ? "/" : "");
    EXPECT_EQ(names, (QStringList{"A/", "b/", "a.txt", "c", "file2", "file10"}));

    EXPECT_EQ(DirectoryChildEntry::listing(QUrl::fromLocalFile(dir->filePath("c"))), std::nullopt);
    EXPECT_EQ(DirectoryChildEntry::listing(QUrl::fromLocalFile(dir->filePath("none"))),
              std::nullopt);
    EXPECT_EQ(DirectoryChildEntry::listing(QUrl::fromLocalFile(dir->filePath("A"))),
              QList<DirectoryChildEntry>{});
}

using DeckNodeReference::DroppedURL;

DroppedURL nodeRef(const BookmarkNode& node)
{
    return {DeckNodeReference::url(node.id()), node.id()};
}

TEST(DeckNodeReference, WritesUpperCaseIdAndReadsOnlyOwnDrags)
{
    const QUuid id = QUuid::createUuid();
    const QUrl url = DeckNodeReference::url(id);
    EXPECT_EQ(url.toString(), "x-tessaplume-node:" + id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(DeckNodeReference::nodeID(url), id);
    EXPECT_EQ(DeckNodeReference::nodeID(QUrl("x-tessaplume-node:not-a-uuid")), std::nullopt);

    std::unique_ptr<QMimeData> data(DeckNodeReference::mimeData(id));
    EXPECT_EQ(DeckNodeReference::read(*data, true).first().nodeID, id);
    EXPECT_EQ(DeckNodeReference::read(*data, false).first().nodeID, std::nullopt);
}

TEST_F(DeckViewModelTest, SeparatorDropsMoveNodesAndIgnoreFiles)
{
    m_model.addURLs({file("A"), file("B"), file("C")}, nullptr);
    DeckDropActions::dropOnSeparator(m_model, {nodeRef(BookmarkNode::item(rootItem("A")))}, 2);
    EXPECT_EQ(rootNames(), (QStringList{"B", "C", "A"}));
    DeckDropActions::dropOnSeparator(
        m_model, {{file("plain"), std::nullopt}, {QUrl("x-tessaplume-node:zz"), std::nullopt}}, 0);
    EXPECT_EQ(rootNames(), (QStringList{"B", "C", "A"}));
}

TEST_F(DeckViewModelTest, BarDropMovesNodesFirstThenAddsFilesInOneCall)
{
    m_model.addURLs({file("A"), file("B"), file("C")}, nullptr);
    const int postsBefore = m_posts;
    DeckDropActions::dropOnBar(m_model, {{file("new1"), std::nullopt},
                                         nodeRef(BookmarkNode::item(rootItem("A"))),
                                         {file("new2"), std::nullopt},
                                         nodeRef(BookmarkNode::item(rootItem("B")))});
    EXPECT_EQ(rootNames(), (QStringList{"C", "A", "B", "new1", "new2"}));
    EXPECT_EQ(m_posts - postsBefore, 3); // two moves, one add
}

TEST_F(DeckViewModelTest, GroupChipDropMovesEntriesInAndRefusesGroups)
{
    m_model.addFolderGroup("G", nullptr, std::nullopt);
    m_model.addFolderGroup("H", nullptr, QUuid::createUuid()); // bound: never nested
    BookmarkFolder* g = rootGroup("G");
    m_model.addURLs({file("inside")}, g);
    m_model.addURLs({file("top")}, nullptr);
    DeckDropActions::dropOnGroupChip(m_model, *g,
                                     {nodeRef(BookmarkNode::item(rootItem("top"))),
                                      nodeRef(BookmarkNode::folder(rootGroup("H"))),
                                      nodeRef(BookmarkNode::folder(g)),
                                      {file("dropped"), std::nullopt}});
    EXPECT_EQ(childNames(*g), (QStringList{"inside", "top", "dropped"}));
    EXPECT_EQ(rootNames(), (QStringList{"G", "H"}));
}

TEST_F(DeckViewModelTest, PopoverRowDropInsertsAtTheRowPosition)
{
    m_model.addFolderGroup("G", nullptr, std::nullopt);
    BookmarkFolder* g = rootGroup("G");
    m_model.addURLs({file("a"), file("b"), file("c")}, g);
    m_model.addURLs({file("top")}, nullptr);
    const BookmarkNode a = m_repository.children(*g).at(0);
    // Row 0 dragged onto row 2 ends after it; a drop on itself changes nothing.
    DeckDropActions::dropOnPopoverRow(m_model, *g, m_repository.children(*g).at(2).id(), 2,
                                      {nodeRef(a)});
    EXPECT_EQ(childNames(*g), (QStringList{"b", "c", "a"}));
    DeckDropActions::dropOnPopoverRow(m_model, *g, a.id(), 2, {nodeRef(a)});
    EXPECT_EQ(childNames(*g), (QStringList{"b", "c", "a"}));
    // A node and a file on row 1: the node moves to 1, then the file goes in front of it.
    DeckDropActions::dropOnPopoverRow(
        m_model, *g, m_repository.children(*g).at(1).id(), 1,
        {nodeRef(BookmarkNode::item(rootItem("top"))), {file("f"), std::nullopt}});
    EXPECT_EQ(childNames(*g), (QStringList{"b", "f", "top", "c", "a"}));
}

} // namespace
