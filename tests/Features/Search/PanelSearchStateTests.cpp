/*
 * Drives a panel's search state against a scratch folder of three text files and reads back what
 * its search service found. Criteria are set first, then runSearch() takes them for a request that
 * starts after a short delay, so a later call can replace it and close() can cancel it. Other
 * tests need no search: they check which criteria currentFilters() passes on and which count as
 * active. The last one checks the raw names of the scopes.
 */
#include "Features/Search/ViewModels/PanelSearchState.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PanelSearchStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        for (const char* name : {"alpha.txt", "alpine.txt", "beta.txt"})
            TestSupport::writeFile(QDir(m_dir->path()).filePath(name));
        // Long enough for a test to make several changes before the request starts, short enough
        // to keep the waits brief.
        state.setSearchDelay(std::chrono::milliseconds(30));
    }

    QUrl folder() const { return QUrl::fromLocalFile(m_dir->path()); }

    // Keeps the order of the service's results, so comparing with a list checks the order as well
    // as the names.
    QStringList foundNames() const
    {
        QStringList names;
        for (const FileItem& item : state.service().results())
            names << item.name;
        return names;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    PanelSearchState state;
};

} // namespace

TEST_F(PanelSearchStateTest, ABurstOfChangesReachesTheEngineOnceWithTheLastValues)
{
    // Connected before the first change, so that no switch of the searching flag is missed.
    QSignalSpy started(&state.service(), &FileSearchService::isSearchingChanged);
    for (const char* typed : {"a", "al", "alp", "alph", "alpha"}) {
        state.setQuery(typed);
        state.runSearch(folder());
    }
    // No event loop has run yet, so a signal here would mean that runSearch() started a search
    // directly instead of delaying it.
    EXPECT_TRUE(started.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !foundNames().isEmpty(); }, 10000));
    // "alp" would also find alpine.txt; a single name shows that the last text typed was used.
    EXPECT_EQ(foundNames(), QStringList{"alpha.txt"});
    // One request: searching went on once and off once.
    EXPECT_EQ(started.count(), 2);
}

TEST_F(PanelSearchStateTest, AWaitingRequestKeepsTheValuesOfItsMoment)
{
    state.setQuery("alp");
    state.runSearch(folder());
    // Changed without another runSearch(), so the waiting request must still look for "alp" and
    // find two files, not beta.txt.
    state.setQuery("beta");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !foundNames().isEmpty(); }, 10000));
    EXPECT_EQ(foundNames(), (QStringList{"alpha.txt", "alpine.txt"}));
}

TEST_F(PanelSearchStateTest, ClosingCancelsTheWaitingRequestAndResetsEverything)
{
    // Each value is moved off its default first, or the checks after close() would prove nothing.
    state.setIsActive(true);
    state.setQuery("alp");
    state.setUseRegex(true);
    state.setScope(PanelSearchScope::allMac);
    state.setFileType(SearchKindFilter::fileExtension);
    state.setFileTypeExtension("txt");
    state.setDateFilter(SearchDateFilter::range);
    state.setDateRangeStart(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    state.runSearch(folder());
    state.close();
    // Well past the 30 ms delay, so a request that was not cancelled would have started by now.
    QTest::qWait(100);
    EXPECT_TRUE(state.service().results().isEmpty());
    EXPECT_FALSE(state.service().isSearching());
    EXPECT_FALSE(state.isActive());
    EXPECT_TRUE(state.query().isEmpty());
    EXPECT_FALSE(state.useRegex());
    EXPECT_EQ(state.scope(), PanelSearchScope::currentFolder);
    EXPECT_EQ(state.fileType(), SearchKindFilter::all);
    EXPECT_TRUE(state.fileTypeExtension().isEmpty());
    EXPECT_EQ(state.dateFilter(), SearchDateFilter::any);
    // The default start date is taken from the clock, so the check allows a minute instead of an
    // exact value.
    EXPECT_GT(state.dateRangeStart(), QDateTime::currentDateTime().addSecs(-60));
}

TEST_F(PanelSearchStateTest, FiltersCarryOnlyTheDatesOfTheirFilter)
{
    const QDateTime start(QDate(2026, 5, 9), QTime(8, 0));
    const QDateTime end(QDate(2026, 5, 1), QTime(8, 0));
    state.setDateRangeStart(start);
    state.setDateRangeEnd(end);
    state.setFileTypeExtension("png");
    for (SearchDateFilter filter : {SearchDateFilter::any, SearchDateFilter::today,
                                       SearchDateFilter::week, SearchDateFilter::month}) {
        state.setDateFilter(filter);
        const SearchFilters filters = state.currentFilters();
        // The range dates set above must not leak into filters that do not use them.
        EXPECT_FALSE(filters.dateStart || filters.dateEnd || filters.dateOnDay);
        // The extension is passed on although the file type is still at its default.
        EXPECT_EQ(filters.fileExtension, "png");
    }
    state.setDateFilter(SearchDateFilter::range);
    // A start after the end is passed on as it is.
    EXPECT_EQ(state.currentFilters().dateStart, start);
    EXPECT_EQ(state.currentFilters().dateEnd, end);
    EXPECT_EQ(state.currentFilters().dateOnDay, std::nullopt);
    state.setDateFilter(SearchDateFilter::onDate);
    EXPECT_EQ(state.currentFilters().dateOnDay, state.dateOnDay());
    EXPECT_EQ(state.currentFilters().dateStart, std::nullopt);
}

TEST_F(PanelSearchStateTest, ActiveCriteriaAreVisibleTextAKindOrADate)
{
    // None of these four narrows a search: blank text, a scope, the regex switch, and an extension
    // without the matching file type.
    state.setQuery("   ");
    state.setScope(PanelSearchScope::allMac);
    state.setUseRegex(true);
    state.setFileTypeExtension("jpg");
    EXPECT_FALSE(state.hasActiveCriteria());
    state.setQuery(" x ");
    EXPECT_TRUE(state.hasActiveCriteria());
    state.setQuery({});
    state.setFileType(SearchKindFilter::fileExtension);
    // The chosen kind counts by itself, even with its extension cleared.
    state.setFileTypeExtension({});
    EXPECT_TRUE(state.hasActiveCriteria());
    state.setFileType(SearchKindFilter::all);
    state.setDateFilter(SearchDateFilter::week);
    EXPECT_TRUE(state.hasActiveCriteria());
}

TEST(PanelSearchScopeTest, OnlyExactRawNamesMakeAScope)
{
    EXPECT_EQ(fromRaw<PanelSearchScope>(u"currentFolder"), PanelSearchScope::currentFolder);
    EXPECT_EQ(fromRaw<PanelSearchScope>(u"allMac"), PanelSearchScope::allMac);
    // Matching is case-sensitive, so a capital first letter gives no scope.
    EXPECT_EQ(fromRaw<PanelSearchScope>(u"AllMac"), std::nullopt);
    EXPECT_EQ(fromRaw<PanelSearchScope>(u""), std::nullopt);
}
