/*
 * Checks how sidebar folders are listed from disk and how a tree of nodes loads, unfolds and
 * closes on top of those listings. The listing tests build real folders under a scratch root and
 * compare what FolderTreeListing returns with what was made. The model tests hand root URLs to a
 * FolderTreeModel and then wait on the event loop, because a node's children arrive some time
 * after it is opened. A node found in the tree is therefore looked up again, or waited for, before
 * its state is checked.
 */
#include "Features/Sidebar/ViewModels/FolderTreeListing.h"
#include "Features/Sidebar/ViewModels/FolderTreeModel.h"
#include "Features/Sidebar/ViewModels/FolderTreeNode.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QPromise>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        root = dir->path();
    }

    // Creates missing parents too and leaves an existing folder as it is, so a test can call it a
    // second time just to get the URL.
    QUrl make(const QString& relative)
    {
        QDir().mkpath(root + "/" + relative);
        return QUrl::fromLocalFile(root + "/" + relative);
    }

    // Puts a + after a folder whose hasChildren tests true, so order and probe results are
    // compared in one list: "2+" is folder 2 with something to unfold.
    static QStringList names(const QList<FolderTreeChildSpec>& specs)
    {
        QStringList result;
        for (const FolderTreeChildSpec& spec : specs)
            result.append(spec.url.fileName() + (spec.hasChildren ? "+" : ""));
        return result;
    }

    // Searches only the direct children the node holds now. Null can mean that the listing has not
    // arrived yet, so callers that poll must check each step.
    static FolderTreeNode* child(FolderTreeNode* node, const QString& name)
    {
        for (FolderTreeNode* c : node->children()) {
            if (c->url().fileName() == name)
                return c;
        }
        return nullptr;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString root;
};

TEST_F(FolderTreeTest, ListingShowsVisibleRealFoldersInNameOrderWithProbes)
{
    make("top/10");
    make("top/2/inner");
    make("top/onlyHidden/.secret");
    make("top/onlyLinks");
    make("top/.hidden");
    // Both links lead to a real folder. If links were followed, onlyLinks would gain a + and
    // linkToTwo would become a row of its own.
    QFile::link(root + "/top/2", root + "/top/onlyLinks/link");
    QFile::link(root + "/top/2", root + "/top/linkToTwo");
    TestSupport::writeFile(root + "/top/file.txt");

    std::atomic_bool cancelled = false;
    const auto specs = FolderTreeListing::children(make("top"), 1, cancelled);
    ASSERT_TRUE(specs);
    // 2 comes before 10 because digits compare as numbers; plain text order would put 10 first.
    // The dot folder and the file are left out, and a hidden child does not earn onlyHidden a +.
    EXPECT_EQ(names(*specs), (QStringList{"2+", "10", "onlyHidden", "onlyLinks"}));
    EXPECT_EQ(specs->constFirst().depth, 1);

    // At the depth limit nothing is probed.
    const auto deepest =
        FolderTreeListing::children(make("top"), FolderTreeListing::kMaxDepth, cancelled);
    EXPECT_EQ(names(*deepest), (QStringList{"2", "10", "onlyHidden", "onlyLinks"}));

    // A cancelled listing gives no value, while a missing folder gives a value holding an empty
    // list. The two must stay distinct, or an abandoned load would look like a folder without
    // children.
    cancelled = true;
    EXPECT_FALSE(FolderTreeListing::children(make("top"), 1, cancelled));
    cancelled = false;
    EXPECT_EQ(FolderTreeListing::children(QUrl::fromLocalFile(root + "/missing"), 1, cancelled),
              QList<FolderTreeChildSpec>{});
}

// Every name is listed by its bytes, and a folder inside one is found.
TEST_F(FolderTreeTest, FoldersOfEveryNameAreListedByTheirBytes)
{
    const QByteArray top = ByteNames::bytes(make("top").toLocalFile());
    for (const ByteNames::Name& name : ByteNames::table()) {
        ASSERT_EQ(::mkdir((top + '/' + name.bytes).constData(), 0755), 0);
        // The inner folder makes the hasChildren probe open each folder by its name, so a name
        // that is listed but cannot be reached again fails the test.
        ASSERT_EQ(::mkdir((top + '/' + name.bytes + "/inner").constData(), 0755), 0);
    }
    std::atomic_bool cancelled = false;
    const auto specs =
        FolderTreeListing::children(QUrl::fromLocalFile(ByteNames::text(top)), 1, cancelled);
    ASSERT_TRUE(specs);
    QList<QByteArray> listed;
    for (const FolderTreeChildSpec& spec : *specs) {
        listed << ByteNames::bytes(spec.url.toLocalFile());
        EXPECT_TRUE(spec.hasChildren) << listed.last().toStdString();
    }
    // Both lists are sorted by bytes, so this test checks which names come back and not their
    // order.
    std::sort(listed.begin(), listed.end());
    QList<QByteArray> made;
    for (const ByteNames::Name& name : ByteNames::table())
        made << top + '/' + name.bytes;
    std::sort(made.begin(), made.end());
    EXPECT_EQ(listed, made);
    ByteNames::removeTree(top);
}

TEST(FolderTreeAncestorTest, OnlyProperPathPrefixesEndingAtASlash)
{
    struct Case {
        const char* ancestor;
        const char* url;
        bool expected;
    };
    // /a/Doc is a text prefix of /a/Documents but stops in the middle of a name, so it is no
    // ancestor. /a/./b/.. reduces to /a before comparing, and a path is not its own strict
    // ancestor.
    const Case cases[] = {{"/", "/Users", true},
                          {"/Users", "/Users/me/Docs", true},
                          {"/a/Doc", "/a/Documents", false},
                          {"/a", "/a", false},
                          {"/a/./b/..", "/a/c", true},
                          {"/a/c", "/a", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(FolderTreeListing::isStrictAncestor(QUrl::fromLocalFile(c.ancestor),
                                                      QUrl::fromLocalFile(c.url)),
                  c.expected)
            << c.ancestor << " " << c.url;
    }
}

// The target is set while nothing below the root is loaded, so the model has to list the root,
// Users, me and Documents in turn, each listing supplying the node that the next one needs.
TEST_F(FolderTreeTest, TargetUnfoldsItsAncestorsOneListingAtATime)
{
    const QUrl target = make("Users/me/Documents/A");
    make("Users/me/Documents/A/deeper");
    make("Users/me/Doc");
    FolderTreeModel model;
    model.rebuildRoots({QUrl::fromLocalFile(root)}, {});
    model.setTarget(target);

    FolderTreeNode* top = model.rootNodes().constFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        FolderTreeNode* users = child(top, "Users");
        FolderTreeNode* me = users ? child(users, "me") : nullptr;
        FolderTreeNode* docs = me ? child(me, "Documents") : nullptr;
        return docs && docs->isLoaded();
    }));
    FolderTreeNode* me = child(child(top, "Users"), "me");
    EXPECT_TRUE(child(me, "Documents")->isExpanded());
    // Doc is a sibling whose name begins Documents. It stays closed, which shows that unfolding
    // follows whole path parts.
    EXPECT_FALSE(child(me, "Doc")->isExpanded());
    FolderTreeNode* a = child(child(me, "Documents"), "A");
    ASSERT_TRUE(a);
    // The target itself is marked but not unfolded, although it has a folder inside.
    EXPECT_FALSE(a->isExpanded());
    EXPECT_TRUE(model.isTarget(a));
}

TEST_F(FolderTreeTest, ClosingAnAncestorAbandonsLoadsBelowAndKeepsChildren)
{
    make("v/one/two");
    // Listings run for real until `hold` is set; then they wait until the test settles them, so
    // the load below is still running when its ancestor closes on any machine.
    bool hold = false;
    // Declared before the model, as `hold` is, because the loader captures both by reference and
    // the model must be destroyed first. Each held call adds one entry, so the size counts the
    // listings asked for.
    std::vector<std::unique_ptr<QPromise<std::optional<QList<FolderTreeChildSpec>>>>> held;
    FolderTreeModel model(nullptr, [&](const QUrl& folder, int depth, auto cancelled) {
        if (!hold)
            return FolderTreeListing::childrenAsync(folder, depth, cancelled);
        held.push_back(std::make_unique<QPromise<std::optional<QList<FolderTreeChildSpec>>>>());
        held.back()->start();
        return held.back()->future();
    });
    model.rebuildRoots({QUrl::fromLocalFile(root + "/v")}, {});
    FolderTreeNode* top = model.rootNodes().constFirst();
    model.toggle(top);
    ASSERT_TRUE(QTest::qWaitFor([&] { return top->isLoaded(); }));
    FolderTreeNode* one = child(top, "one");
    ASSERT_TRUE(one && one->hasChildren() == true);

    hold = true;
    model.toggle(one);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(one->isLoading());
    model.toggle(top); // hides `one` while it lists
    EXPECT_FALSE(one->isLoading());
    // The abandoned listing's late result is dropped.
    held[0]->addResult(FolderTreeListing::children(one->url(), one->depth() + 1, false));
    held[0]->finish();
    // Gives any queued delivery of the result its chance to run; without this the checks could
    // pass merely because nothing had arrived yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(one->isLoaded());
    EXPECT_TRUE(one->children().isEmpty());

    // Reopening shows the kept children at once; roots that stay keep their state.
    model.toggle(top);
    // Compares pointers: the same node must come back, not a new one for the same folder.
    EXPECT_EQ(child(top, "one"), one);
    model.rebuildRoots({QUrl::fromLocalFile(root + "/v"), QUrl::fromLocalFile(root)}, {});
    EXPECT_EQ(model.rootNodes().constFirst(), top);
    EXPECT_TRUE(top->isExpanded());
    model.rebuildRoots({QUrl::fromLocalFile(root)}, {});
    EXPECT_EQ(model.rootNodes().size(), 1);
}

} // namespace
