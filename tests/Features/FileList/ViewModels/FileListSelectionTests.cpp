#include "ControlledFileSystemRepository.h"
#include "FileListTestItems.h"

#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Search/ViewModels/PanelSearchState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace FileListTestItems;

class FileListSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_model.setItems({item("1"), item("2"), item("3"), item("4"), item("5"), item("6")});
    }

    QSet<QUrl> ids(const QStringList& names) const
    {
        QSet<QUrl> result;
        for (const QString& name : names)
            result.insert(idOf(name));
        return result;
    }

    FileListViewModel m_model{QUrl::fromLocalFile("/f"),
                              std::make_shared<ControlledFileSystemRepository>()};
};

TEST_F(FileListSelectionTest, WithNothingDisplayedNothingChanges)
{
    m_model.setItems({});
    m_model.setSelectedItemIDs({idOf("elsewhere")});
    EXPECT_EQ(m_model.extendSelection(1), std::nullopt);
    EXPECT_EQ(m_model.moveSelection(1), std::nullopt);
    EXPECT_EQ(m_model.selectedItemIDs(), ids({"elsewhere"}));
    m_model.selectAll();
    EXPECT_TRUE(m_model.selectedItemIDs().isEmpty());
}

TEST_F(FileListSelectionTest, WithNoSelectionAStepPicksAnEnd)
{
    EXPECT_EQ(m_model.moveSelection(1), idOf("1"));
    m_model.setSelectedItemIDs({});
    FileListViewModel fresh{QUrl::fromLocalFile("/f"),
                            std::make_shared<ControlledFileSystemRepository>()};
    fresh.setItems(m_model.items());
    EXPECT_EQ(fresh.moveSelection(-1), idOf("6"));

    FileListViewModel extending{QUrl::fromLocalFile("/f"),
                                std::make_shared<ControlledFileSystemRepository>()};
    extending.setItems(m_model.items());
    EXPECT_EQ(extending.extendSelection(1), idOf("2"));
    EXPECT_EQ(extending.selectedItemIDs(), ids({"1", "2"}));
    EXPECT_EQ(extending.selectionAnchorID(), idOf("1"));
}

TEST_F(FileListSelectionTest, MovesAndExtensionsStopAtTheEnds)
{
    m_model.setSelectedItemIDs({idOf("5")});
    EXPECT_EQ(m_model.moveSelection(5), idOf("6"));
    EXPECT_EQ(m_model.moveSelection(-10), idOf("1"));
    EXPECT_EQ(m_model.selectedItemIDs(), ids({"1"}));
    EXPECT_EQ(m_model.extendSelection(-1), idOf("1"));
    EXPECT_EQ(m_model.extendSelection(99), idOf("6"));
    EXPECT_EQ(m_model.selectedItemIDs(), ids({"1", "2", "3", "4", "5", "6"}));
}

TEST_F(FileListSelectionTest, ExtendingBackAcrossTheAnchorReversesTheRange)
{
    m_model.setSelectedItemIDs({idOf("3")});
    m_model.extendSelection(1);
    m_model.extendSelection(1);
    EXPECT_EQ(m_model.selectedItemIDs(), ids({"3", "4", "5"}));
    for (int step = 0; step < 3; ++step)
        m_model.extendSelection(-1);
    EXPECT_EQ(m_model.selectedItemIDs(), ids({"2", "3"}));
    EXPECT_EQ(m_model.selectionAnchorID(), idOf("3"));
    EXPECT_EQ(m_model.selectionActiveID(), idOf("2"));
}

TEST_F(FileListSelectionTest, SelectedURLsFollowTheListNotTheClicks)
{
    m_model.setSelectedItemIDs(ids({"5", "2", "gone"}));
    EXPECT_EQ(m_model.selectedURLs(), (QList<QUrl>{idOf("2"), idOf("5")}));
    EXPECT_EQ(m_model.item(idOf("4"))->name, "4");
    EXPECT_EQ(m_model.item(idOf("gone")), std::nullopt);
}

TEST_F(FileListSelectionTest, TheColumnBrowserItemIsTheSelectedItemWhileItIsShown)
{
    m_model.setSelectedItemIDs({idOf("2")});
    EXPECT_EQ(m_model.selectedItem()->name, "2");
    m_model.setIsColumnSelectionActive(true);
    EXPECT_EQ(m_model.selectedItem(), std::nullopt);
    m_model.setColumnSelectedItem(item("column-pick"));
    EXPECT_EQ(m_model.selectedItem()->name, "column-pick");
}

TEST_F(FileListSelectionTest, SelectAllDuringASearchSelectsTheResults)
{
    m_model.search().service().setResults({item("r1"), item("r2")});
    m_model.search().setIsActive(true);
    m_model.selectAll();
    EXPECT_EQ(m_model.selectedItemIDs(), ids({"r1", "r2"}));
    EXPECT_EQ(m_model.selectedURLs(), (QList<QUrl>{idOf("r1"), idOf("r2")}));
}

// A select-all is known to be the whole listing only while both stay as they were: views and the
// inspector take the listing itself on that word.
TEST_F(FileListSelectionTest, ASelectAllIsTheWholeListingUntilEitherChanges)
{
    bool wholeWhenTold = false;
    QObject::connect(&m_model, &FileListViewModel::selectedItemIDsChanged, &m_model,
                     [&] { wholeWhenTold = m_model.selectsWholeListing(); });
    m_model.selectAll();
    EXPECT_TRUE(wholeWhenTold);
    m_model.setSelectedItemIDs(m_model.selectedItemIDs());
    EXPECT_TRUE(m_model.selectsWholeListing());

    m_model.setSelectedItemIDs(ids({"1", "2"}));
    EXPECT_FALSE(m_model.selectsWholeListing());

    m_model.selectAll();
    m_model.setItems({item("1"), item("2"), item("3"), item("4"), item("5"), item("6"), item("7")});
    EXPECT_FALSE(m_model.selectsWholeListing());
    EXPECT_EQ(m_model.selectedItemIDs().size(), 6);

    m_model.search().service().setResults({item("r1")});
    m_model.search().setIsActive(true);
    m_model.selectAll();
    EXPECT_TRUE(m_model.selectsWholeListing());
    m_model.search().setIsActive(false);
    EXPECT_FALSE(m_model.selectsWholeListing());
}

} // namespace

// A select-all stands for the set of the listed URLs without building it: after any change of
// the listing or of the selection it must answer exactly as that set would.
TEST_F(FileListSelectionTest, ASelectAllAnswersAsTheSetOfEveryListedItem)
{
    const QList<FileItem> six = m_model.items();
    struct Case {
        const char* change;
        std::function<void(FileListViewModel&)> apply;
    };
    const auto relist = [](QList<FileItem> items) {
        return [items](FileListViewModel& model) { model.setItems(items); };
    };
    const Case cases[] = {
        {"nothing", [](FileListViewModel&) {}},
        {"the same items listed again", relist({item("1"), item("2"), item("3"), item("4"),
                                                item("5"), item("6")})},
        {"an item added", relist(six + QList<FileItem>{item("7")})},
        {"an item removed", relist(six.mid(1))},
        {"an item renamed", relist({item("1"), item("2"), item("3b"), item("4"), item("5"),
                                    item("6")})},
        {"the order changed", relist({item("6"), item("5"), item("4"), item("3"), item("2"),
                                      item("1")})},
        {"a search shown", [](FileListViewModel& model) {
             model.search().service().setResults({item("2"), item("r")});
             model.search().setIsActive(true);
         }},
        {"one item unselected", [this](FileListViewModel& model) {
             model.setSelectedItemIDs(ids({"1", "2", "3", "4", "5"}));
         }},
    };
    for (const Case& c : cases) {
        FileListViewModel all(QUrl::fromLocalFile("/f"),
                              std::make_shared<ControlledFileSystemRepository>());
        FileListViewModel explicitSet(QUrl::fromLocalFile("/f"),
                                      std::make_shared<ControlledFileSystemRepository>());
        all.setItems(six);
        explicitSet.setItems(six);
        all.selectAll();
        explicitSet.setSelectedItemIDs(ids({"1", "2", "3", "4", "5", "6"}));
        c.apply(all);
        c.apply(explicitSet);

        // The cheap answers first: they must not depend on the set having been built.
        EXPECT_EQ(all.selectionCount(), explicitSet.selectedItemIDs().size()) << c.change;
        for (const FileItem& shown : all.displayItems())
            EXPECT_EQ(all.isSelected(shown), explicitSet.selectedItemIDs().contains(shown.url()))
                << c.change << " " << shown.name.toStdString();
        EXPECT_EQ(all.selectedURLs(), explicitSet.selectedURLs()) << c.change;
        EXPECT_EQ(all.selectedItemIDs(), explicitSet.selectedItemIDs()) << c.change;
    }
}
