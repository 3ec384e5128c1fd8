#include "FileCommandFixture.h"

#include "Domain/Models/SmartFolder.h"
#include "Features/Search/ViewModels/PanelSearchState.h"

namespace {

class FileListSearchTest : public FileCommandFixture {
protected:
    void SetUp() override
    {
        FileCommandFixture::SetUp();
        model->search().setSearchDelay(std::chrono::milliseconds(1));
    }
};

} // namespace

TEST_F(FileListSearchTest, TogglingOpensThenClosesWithDefaultsAndAFreshListing)
{
    makeFiles({"a.txt"});
    model->toggleSearch();
    EXPECT_TRUE(model->search().isActive());
    model->search().setQuery("a");
    model->search().setUseRegex(true);
    model->search().setScope(PanelSearchScope::allMac);

    const int listings = repository->listingCalls;
    model->toggleSearch();
    EXPECT_FALSE(model->search().isActive());
    EXPECT_TRUE(model->search().query().isEmpty());
    EXPECT_FALSE(model->search().useRegex());
    EXPECT_EQ(model->search().scope(), PanelSearchScope::currentFolder);
    ASSERT_TRUE(waitFor([&] { return listedNames() == QStringList{"a.txt"}; }));
    EXPECT_GT(repository->listingCalls, listings);
}

TEST_F(FileListSearchTest, SearchingByTagLooksEverywhere)
{
    model->startSearchByTag("Red");
    EXPECT_TRUE(model->search().isActive());
    EXPECT_EQ(model->search().scope(), PanelSearchScope::allMac);
    EXPECT_EQ(model->search().query(), "tag:Red");
}

TEST_F(FileListSearchTest, ASavedSearchRunsAtOnceWithItsCriteriaAndFallsBackOnUnknownTexts)
{
    makeFiles({"report.txt", "notes.txt"});
    QDir().mkpath(path("sub"));
    TestSupport::writeFile(path("sub/old report.md"), "x");
    const QDateTime kept = model->search().dateRangeStart();

    SmartFolder saved;
    saved.setQuery("report");
    saved.setScopeRaw("currentFolder");
    saved.setScopePath(m_folder);
    saved.setFileTypeRaw("noSuchType");
    saved.setDateFilterRaw("someday");
    model->loadSmartFolder(saved);

    EXPECT_TRUE(model->search().isActive());
    EXPECT_EQ(model->search().query(), "report");
    EXPECT_EQ(model->search().fileType(), SearchKindFilter::all);
    EXPECT_EQ(model->search().dateFilter(), SearchDateFilter::any);
    EXPECT_EQ(model->search().dateRangeStart(), kept);
    ASSERT_TRUE(waitFor([&] { return model->displayItems().size() == 2; }));
    QStringList found;
    for (const FileItem& item : model->displayItems())
        found << item.name;
    found.sort();
    EXPECT_EQ(found, (QStringList{"old report.md", "report.txt"}));

    model->closeSearch();
    EXPECT_TRUE(model->displayItems().isEmpty() || !model->search().isActive());
    EXPECT_TRUE(model->search().service().results().isEmpty());
}
