#include "Features/Deck/ViewModels/BookmarkRepository.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/BookmarkError.h"

#include "Support/TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

class BookmarkRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NotificationCenter::defaultCenter().addObserver(
            NotificationName::tessaplumeBookmarksDidChange, &m_observer,
            [this](const Notification&) { ++m_posts; });
    }

    QUrl file(const QString& name)
    {
        TestSupport::writeFile(m_dir->filePath(name));
        return QUrl::fromLocalFile(m_dir->filePath(name));
    }

    BookmarkItem* item(const QString& name, qint64 order, BookmarkFolder* folder = nullptr,
                       bool separator = false)
    {
        return context().insert(
            std::make_unique<BookmarkItem>(name, QByteArray("x"), order, folder, separator));
    }
    BookmarkFolder* group(const QString& name, qint64 order, BookmarkFolder* parent = nullptr,
                          std::optional<QUuid> workspace = std::nullopt)
    {
        return context().insert(std::make_unique<BookmarkFolder>(name, order, parent, workspace));
    }

    static QStringList names(const QList<BookmarkNode>& nodes)
    {
        QStringList result;
        for (const BookmarkNode& node : nodes)
            result << QStringLiteral("%1:%2").arg(node.name()).arg(node.sortOrder());
        return result;
    }

    ModelContext& context() { return m_store->mainContext(); }

    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
    std::unique_ptr<ObjectStore> m_store = ObjectStore::open(m_dir->filePath("store.sqlite"));
    BookmarkRepository m_repository{m_store->mainContext()};
    QObject m_observer;
    int m_posts = 0;
};

TEST_F(BookmarkRepositoryTest, ListsLevelsByOrderWithGroupsFirstOnTies)
{
    EXPECT_TRUE(m_repository.rootNodes().isEmpty());
    EXPECT_EQ(m_repository.nextSortOrder(nullptr), 0);

    item("a", 0);
    BookmarkFolder* g = group("G", 2);
    item("b", 2);
    item("inner", 5, g);
    EXPECT_EQ(names(m_repository.rootNodes()), (QStringList{"a:0", "G:2", "b:2"}));
    EXPECT_EQ(names(m_repository.children(*g)), (QStringList{"inner:5"}));
    EXPECT_EQ(m_repository.nextSortOrder(nullptr), 3);
    EXPECT_EQ(m_repository.nextSortOrder(g), 6);
}

TEST_F(BookmarkRepositoryTest, AddItemsAppendsSavesAndAnnounces)
{
    item("old", 4);
    m_repository.addItems({file("one.txt"), file("two")}, nullptr);
    EXPECT_EQ(names(m_repository.rootNodes()), (QStringList{"old:4", "one.txt:5", "two:6"}));
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(m_posts, 1);

    // A URL that cannot be bookmarked stops the call; the earlier entry stays pending.
    const QUrl missing = QUrl::fromLocalFile(m_dir->filePath("missing"));
    EXPECT_THROW(m_repository.addItems({file("three"), missing}, nullptr), BookmarkError);
    EXPECT_EQ(m_posts, 1);
    EXPECT_TRUE(context().hasChanges());
}

TEST_F(BookmarkRepositoryTest, AddFolderKeepsWorkspaceOnlyAtTheTopLevel)
{
    const QUuid workspace = QUuid::createUuid();
    BookmarkFolder* top = m_repository.addFolder("Top", nullptr, workspace);
    BookmarkFolder* nested = m_repository.addFolder("Nested", top, workspace);
    EXPECT_EQ(top->workspaceID(), workspace);
    EXPECT_EQ(nested->workspaceID(), std::nullopt);
    EXPECT_EQ(nested->parentFolder(), top);
    EXPECT_EQ(m_posts, 2);
}

TEST_F(BookmarkRepositoryTest, InsertItemNeitherSavesNorAnnounces)
{
    m_repository.insertItem("back", "data", nullptr);
    EXPECT_TRUE(context().hasChanges());
    EXPECT_EQ(m_posts, 0);
}

TEST_F(BookmarkRepositoryTest, SeparatorIsPlacedAndLevelRenumbered)
{
    BookmarkFolder* g = group("G", 0);
    item("a", 3, g);
    item("b", 7, g);
    item("c", 9, g);
    context().save();
    BookmarkItem* separator = m_repository.addSeparator(*g, 1);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(names(m_repository.children(*g)), (QStringList{"a:0", ":1", "b:2", "c:3"}));
    m_repository.addSeparator(*g, 100);
    EXPECT_EQ(names(m_repository.children(*g)).last(), ":4");
    EXPECT_EQ(m_posts, 2);
}

TEST_F(BookmarkRepositoryTest, RenameTrimsAndIgnoresBlankNames)
{
    BookmarkItem* a = item("a", 0);
    context().save();
    m_repository.rename(BookmarkNode::item(a), " \n\t ");
    EXPECT_EQ(a->name(), "a");
    EXPECT_EQ(m_posts, 0);
    m_repository.rename(BookmarkNode::item(a), "  Docs \n");
    EXPECT_EQ(a->name(), "Docs");
    EXPECT_EQ(m_posts, 1);
}

TEST_F(BookmarkRepositoryTest, MovePlacesAmongOtherNodesAndRenumbersTargetOnly)
{
    struct Case {
        const char* moved;
        qsizetype index;
        QStringList expected;
    };
    const Case cases[] = {
        {"A", 1, {"B:0", "A:1", "C:2"}},
        {"C", 0, {"C:0", "A:1", "B:2"}},
        {"B", -3, {"B:0", "A:1", "C:2"}},
        {"A", 99, {"B:0", "C:1", "A:2"}},
    };
    for (const Case& c : cases) {
        BookmarkFolder* g = group("G", 0);
        QHash<QString, BookmarkItem*> items{
            {"A", item("A", 0, g)}, {"B", item("B", 1, g)}, {"C", item("C", 2, g)}};
        m_repository.move(BookmarkNode::item(items.value(c.moved)), g, c.index);
        EXPECT_EQ(names(m_repository.children(*g)), c.expected) << c.moved << c.index;
        m_repository.remove(BookmarkNode::folder(g));
    }

    // Moving out of a level leaves its gap.
    BookmarkFolder* from = group("From", 0);
    item("x", 0, from);
    BookmarkItem* y = item("y", 1, from);
    item("z", 2, from);
    BookmarkFolder* to = group("To", 1);
    m_repository.move(BookmarkNode::item(y), to, 0);
    EXPECT_EQ(names(m_repository.children(*from)), (QStringList{"x:0", "z:2"}));
    EXPECT_EQ(y->folder(), to);
}

TEST_F(BookmarkRepositoryTest, RefusedMovesChangeNothing)
{
    BookmarkFolder* outer = group("Outer", 0);
    BookmarkFolder* inner = group("Inner", 0, outer);
    BookmarkFolder* bound = group("Bound", 1, nullptr, QUuid::createUuid());
    BookmarkItem* separator = item("", 0, outer, true);
    context().save();

    m_repository.move(BookmarkNode::item(separator), nullptr, 0);
    m_repository.move(BookmarkNode::folder(outer), outer, 0);
    m_repository.move(BookmarkNode::folder(outer), inner, 0);
    m_repository.move(BookmarkNode::folder(bound), outer, 0);
    EXPECT_EQ(m_posts, 0);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(separator->folder(), outer);
    EXPECT_EQ(bound->parentFolder(), nullptr);

    // A bound group still moves within the top level.
    m_repository.move(BookmarkNode::folder(bound), nullptr, 0);
    EXPECT_EQ(names(m_repository.rootNodes()), (QStringList{"Bound:0", "Outer:1"}));
}

TEST_F(BookmarkRepositoryTest, RemovingAGroupRemovesEverythingBelowIt)
{
    BookmarkFolder* outer = group("Outer", 0);
    BookmarkFolder* inner = group("Inner", 0, outer);
    item("deep", 0, inner);
    item("kept", 1);
    context().save();
    m_repository.remove(BookmarkNode::folder(outer));
    EXPECT_EQ(names(m_repository.rootNodes()), (QStringList{"kept:1"}));
    EXPECT_EQ(context().fetch<BookmarkItem>().size(), 1);
    EXPECT_TRUE(context().fetch<BookmarkFolder>().isEmpty());
    EXPECT_EQ(m_posts, 1);
}

} // namespace
