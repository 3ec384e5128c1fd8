/*
 * Tests saving a panel's search as a smart folder and loading it again, against a real SQLite
 * store in the scratch folder. The actions read the criteria from the panel model's search state,
 * write them through the store's main context, and on loading send the panel to the saved folder
 * through a callback before the search shows its results. Failures surface as the model's error
 * message. The last tests cover the folder shown in the path bar and the rows that join the search
 * bar, toolbar and save sheet to these actions.
 */
#include "../FileList/ViewModels/FileCommandFixture.h"

#include "Domain/Models/SmartFolder.h"
#include "Domain/Support/Localization.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Features/Search/ViewModels/SearchPathBarURL.h"
#include "Features/Search/ViewModels/SmartFolderPanelActions.h"
#include "Features/Search/Views/SearchBarView.h"
#include "Features/Search/Views/SearchRowsView.h"
#include "Features/Search/Views/SearchToolbarView.h"
#include "Features/Search/Views/SmartFolderSaveSheet.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Search/SmartFolderRepository.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>

namespace {

class SmartFolderPanelActionsTest : public FileCommandFixture {
protected:
    void SetUp() override
    {
        FileCommandFixture::SetUp();
        m_storePath = m_scratch->filePath("store.sqlite");
        store = ObjectStore::open(m_storePath);
        // The callback records each address and also moves the panel there, so a loaded search
        // runs in the folder it was saved for.
        actions = std::make_unique<SmartFolderPanelActions>(*model, store->mainContext(),
                                                            [this](const QUrl& url) {
                                                                navigations << url;
                                                                model->setCurrentURL(url);
                                                            });
        model->search().setSearchDelay(std::chrono::milliseconds(1));
    }

    void TearDown() override
    {
        // The actions use both the model and the store's context, so they go first; the model
        // belongs to the base fixture and goes last.
        actions.reset();
        store.reset();
        FileCommandFixture::TearDown();
    }

    // Breaks the store under the context's feet, so that its next read or write fails.
    void dropSmartFolderTable()
    {
        {
            // The inner block ends the life of the connection and query objects, since Qt wants
            // none left in use when removeDatabase() is called.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "breaker");
            db.setDatabaseName(m_storePath);
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TABLE \"SmartFolder\"")));
        }
        QSqlDatabase::removeDatabase("breaker");
    }

    QList<SmartFolder*> stored() { return SmartFolderRepository(store->mainContext()).all(); }

    QString m_storePath;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<SmartFolderPanelActions> actions;
    QList<QUrl> navigations;
};

} // namespace

TEST_F(SmartFolderPanelActionsTest, DraftNamesJoinThePlaceAndTheTrimmedQuery)
{
    PanelSearchState& search = model->search();
    // Blank text gives no name at all, not the place followed by a bare hyphen.
    search.setQuery("   ");
    EXPECT_EQ(actions->draftName(), "");
    search.setQuery(" invoice ");
    // The place comes first, then a hyphen, then the query without its outer spaces.
    EXPECT_EQ(actions->draftName(), "shown-invoice");
    search.setScope(PanelSearchScope::allMac);
    search.setQuery("tax");
    EXPECT_EQ(actions->draftName(), L10n::text("smart_folder.draft.all_mac_prefix") + "-tax");
    search.setScope(PanelSearchScope::currentFolder);
    // The root folder has no last path part to use as the place, so the draft needs another text
    // before the hyphen.
    model->setCurrentURL(QUrl::fromLocalFile("/"));
    EXPECT_FALSE(actions->draftName().startsWith(u'-'));
    EXPECT_TRUE(actions->draftName().endsWith("-tax"));
}

TEST_F(SmartFolderPanelActionsTest, SavingKeepsTheQueryAsTypedAndTheFolderOnlyForFolderSearches)
{
    PanelSearchState& search = model->search();
    search.setQuery(" report ");
    search.setDateFilter(SearchDateFilter::range);
    ASSERT_TRUE(actions->save("Reports"));
    search.setScope(PanelSearchScope::allMac);
    // The date filter decides which dates are stored: the range keeps start and end, the single
    // day keeps only its own.
    search.setDateFilter(SearchDateFilter::onDate);
    ASSERT_TRUE(actions->save("Everywhere"));

    const QList<SmartFolder*> all = stored();
    ASSERT_EQ(all.size(), 2);
    // The outer spaces stay in the stored query; trimming applies to the draft name.
    EXPECT_EQ(all.at(0)->query(), " report ");
    EXPECT_EQ(all.at(0)->scopePath(), m_folder);
    EXPECT_TRUE(all.at(0)->dateStart() && all.at(0)->dateEnd());
    EXPECT_FALSE(all.at(0)->dateOnDay());
    EXPECT_EQ(all.at(1)->scopeRaw(), "allMac");
    EXPECT_EQ(all.at(1)->scopePath(), std::nullopt);
    EXPECT_TRUE(all.at(1)->dateOnDay() && !all.at(1)->dateStart());
}

TEST_F(SmartFolderPanelActionsTest, FailuresToSaveOrLoadAreShown)
{
    dropSmartFolderTable();
    model->search().setQuery("x");
    EXPECT_FALSE(actions->save("Broken"));
    ASSERT_TRUE(model->errorMessage().has_value());
    // Cleared so that the check below sees the error of load() and not the one left by save().
    model->setErrorMessage(std::nullopt);

    // With the table gone the read itself fails, which must be reported and must leave the search
    // closed.
    actions->load(QUuid::createUuid());
    EXPECT_TRUE(model->errorMessage().has_value());
    EXPECT_FALSE(model->search().isActive());
}

TEST_F(SmartFolderPanelActionsTest, LoadingGoesToTheSavedFolderAndKeepsTheSearchOpen)
{
    // A match in the folder the panel starts in. Finding just "old report.md" later proves that
    // the search ran in the saved folder.
    makeFiles({"report.txt"});
    const QString elsewhere = m_scratch->filePath("elsewhere");
    QDir().mkpath(elsewhere);
    TestSupport::writeFile(QDir(elsewhere).filePath("old report.md"));
    SmartFolder* saved = SmartFolderRepository(store->mainContext())
                             .add("Old", "report", PanelSearchScope::currentFolder, elsewhere,
                                  SearchKindFilter::all, {}, SearchDateFilter::any,
                                  std::nullopt, std::nullopt, std::nullopt);

    // An unknown id in a working store changes nothing: no navigation and no open search.
    actions->load(QUuid::createUuid());
    EXPECT_TRUE(navigations.isEmpty());
    EXPECT_FALSE(model->search().isActive());

    actions->load(saved->id());
    EXPECT_EQ(navigations, QList<QUrl>{QUrl::fromLocalFile(elsewhere)});
    EXPECT_TRUE(model->search().isActive());
    // The loading flag stays up after load() returns and drops once the results are in.
    EXPECT_TRUE(model->isLoadingSmartFolder());
    ASSERT_TRUE(waitFor([&] { return model->displayItems().size() == 1; }));
    EXPECT_EQ(model->displayItems().first().name, "old report.md");
    EXPECT_FALSE(model->isLoadingSmartFolder());
}

TEST_F(SmartFolderPanelActionsTest, PathBarShowsTheSelectedResultsFolderInAWholeComputerSearch)
{
    // Without an active search the path bar shows the panel's own folder.
    EXPECT_EQ(SearchPathBarURL::effective(*model), model->currentURL());
    PanelSearchState& search = model->search();
    search.setIsActive(true);
    search.setScope(PanelSearchScope::allMac);
    // A search of the whole computer with nothing selected has no folder to show.
    EXPECT_EQ(SearchPathBarURL::effective(*model), std::nullopt);

    FileItem found;
    found.setUrl(QUrl::fromLocalFile("/data/Reports/q1.txt"));
    found.name = "q1.txt";
    // Results are put in directly, so the path does not have to exist and no search has to run.
    search.service().setResults({found});
    model->setSelectedItemIDs({found.url()});
    EXPECT_EQ(SearchPathBarURL::effective(*model), QUrl::fromLocalFile("/data/Reports"));
    // A selected address that is not among the results gives no folder, although its path has a
    // parent.
    model->setSelectedItemIDs({QUrl::fromLocalFile("/elsewhere/x")});
    EXPECT_EQ(SearchPathBarURL::effective(*model), std::nullopt);
    search.setScope(PanelSearchScope::currentFolder);
    EXPECT_EQ(SearchPathBarURL::effective(*model), model->currentURL());
}

TEST_F(SmartFolderPanelActionsTest, SearchRowsFollowTheSearchAndSaveThroughTheSheet)
{
    // Built while the search is closed: the bar appears when the model opens the search and is
    // gone when it closes.
    SearchRowsView rows(*model, *actions);
    EXPECT_EQ(rows.searchBar(), nullptr);

    model->toggleSearch();
    ASSERT_NE(rows.searchBar(), nullptr);
    rows.searchBar()->textField()->setText("invoice");
    rows.toolbar()->saveButton()->click();
    ASSERT_NE(rows.saveSheet(), nullptr);
    EXPECT_EQ(rows.saveSheet()->nameField()->text(), "shown-invoice");
    // Goes through the sheet's callback to the actions and into the store, which the next checks
    // read back.
    rows.saveSheet()->save();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first()->name(), "shown-invoice");

    rows.searchBar()->closeButton()->click();
    EXPECT_FALSE(model->search().isActive());
    EXPECT_EQ(rows.searchBar(), nullptr);
}
