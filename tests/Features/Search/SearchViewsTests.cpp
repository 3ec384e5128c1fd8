/*
 * Exercises the search widgets through simulated keys, clicks and direct edits. The search bar and
 * the toolbar share one PanelSearchState: an edit in a widget writes to the state and queues a
 * search, and a change made in code shows up in the widgets. Closing and saving are handed to
 * callbacks, which the tests use to count or collect calls. The remaining tests cover the help
 * popup's lifetime, the texts and marks worked out by SearchBarPresentation, and the name rules of
 * the save sheet.
 */
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Features/Search/ViewModels/SearchBarPresentation.h"
#include "Features/Search/Views/BusySpinner.h"
#include "Features/Search/Views/RegexHelpView.h"
#include "Features/Search/Views/SearchBarView.h"
#include "Features/Search/Views/SearchToolbarView.h"
#include "Features/Search/Views/SmartFolderSaveSheet.h"

#include "Support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class SearchViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        // Searches still start by timer, so hasPendingSearch() can be checked straight after a
        // change and before the event loop runs.
        state.setSearchDelay(std::chrono::milliseconds(30));
    }

    QUrl folder() const { return QUrl::fromLocalFile(m_dir->path()); }

    std::unique_ptr<QTemporaryDir> m_dir;
    PanelSearchState state;
};

} // namespace

TEST(SearchBarPresentationTest, CountShowsHeldAndTotalOnlyWhenMoreWereFound)
{
    // Grouped as counts are ("C" gives the English grouping of the texts).
    EXPECT_EQ(SearchBarPresentation::resultCountText(1000, 2345), "1,000 / 2,345");
    EXPECT_EQ(SearchBarPresentation::resultCountText(12, 12), "12");
    EXPECT_EQ(SearchBarPresentation::resultCountText(0, 0), "0");
    // A total below the held count is ignored: 5 held of 3 gives plain "5", not "5 / 3".
    EXPECT_EQ(SearchBarPresentation::resultCountText(5, 3), "5");

    // The mark needs both flags and text that is not blank; the next three checks take away one of
    // these each.
    EXPECT_TRUE(SearchBarPresentation::showsInvalidMark(true, true, "("));
    EXPECT_FALSE(SearchBarPresentation::showsInvalidMark(true, true, "   "));
    EXPECT_FALSE(SearchBarPresentation::showsInvalidMark(false, true, "("));
    EXPECT_FALSE(SearchBarPresentation::showsInvalidMark(true, false, "("));
}

TEST_F(SearchViewsTest, TypingRunsOneSearchAndAnInvalidPatternIsMarked)
{
    TestSupport::writeFile(m_dir->filePath("abc.txt"));
    SearchBarView bar(state, folder(), [] {});
    // isVisible() is true only when the parents are shown too, so the checks on the mark need a
    // visible bar.
    bar.show();
    // Building and showing the bar must not queue a search by itself.
    EXPECT_FALSE(state.hasPendingSearch());

    QTest::keyClicks(bar.textField(), "abc");
    EXPECT_EQ(state.query(), "abc");
    EXPECT_TRUE(state.hasPendingSearch());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.service().results().size() == 1; }, 10000));
    EXPECT_EQ(bar.countLabel()->text(), "1");

    // An unclosed group is plain text until the regex switch is turned on, which makes it an
    // invalid pattern.
    bar.textField()->setText("(");
    bar.regexToggle()->click();
    EXPECT_TRUE(state.useRegex());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.service().regexInvalid(); }, 10000));
    EXPECT_TRUE(bar.invalidMark()->isVisible());
    // An invalid pattern leaves no results, so the count falls from 1 to 0.
    EXPECT_EQ(bar.countLabel()->text(), "0");
    // Blank text hides the mark at once, before any search has run.
    bar.textField()->setText("   ");
    EXPECT_FALSE(bar.invalidMark()->isVisible());
    // No event loop has run since the wait above, so the mark returns from the last search's
    // outcome and the present text, not from a new search.
    bar.textField()->setText("(");
    EXPECT_TRUE(bar.invalidMark()->isVisible());
    bar.regexToggle()->click();
    EXPECT_FALSE(bar.invalidMark()->isVisible());
}

TEST_F(SearchViewsTest, CodeChangesShowInTheBarAndRunTheSearch)
{
    SearchBarView bar(state, folder(), [] {});
    state.setQuery("from code");
    EXPECT_EQ(bar.textField()->text(), "from code");
    EXPECT_TRUE(state.hasPendingSearch());
    // Drops the search queued by the text, so the one pending below can come only from the regex
    // change.
    state.close();
    state.setUseRegex(true);
    EXPECT_TRUE(bar.regexToggle()->isChecked());
    EXPECT_TRUE(state.hasPendingSearch());
}

TEST_F(SearchViewsTest, EscapeAndTheCloseButtonClose)
{
    int closed = 0;
    SearchBarView bar(state, folder(), [&] { ++closed; });
    bar.show();
    // Escape goes to the text field, where the focus is while typing, and must still reach the
    // bar's close callback.
    QTest::keyClick(bar.textField(), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    bar.closeButton()->click();
    EXPECT_EQ(closed, 2);
}

TEST_F(SearchViewsTest, TheHelpButtonOpensAndClosesTheExamples)
{
    SearchBarView bar(state, folder(), [] {});
    bar.show();
    bar.helpButton()->click();
    ASSERT_TRUE(bar.showRegexHelp());
    QStringList patterns;
    // The labels are found by object name and compared as a list, so the order of the examples is
    // checked too.
    for (const QLabel* label :
         bar.regexHelpPopup()->findChildren<QLabel*>(QStringLiteral("regexHelpPattern")))
        patterns << label->text();
    EXPECT_EQ(patterns, (QStringList{"report", "^IMG_", "\\.pdf$", "\\d{4}", "(jpg|png|gif)",
                                     "draft.*final"}));
    bar.helpButton()->click();
    EXPECT_FALSE(bar.showRegexHelp());

    // Each call makes new ids, so the same example from two calls does not compare as the same
    // item.
    const QList<RegexHelpView::Example> first = RegexHelpView::makeExamples();
    const QList<RegexHelpView::Example> second = RegexHelpView::makeExamples();
    EXPECT_NE(first.first().id, second.first().id);
}

// Reopened before the closed help was deleted, the new help stays open once the old one goes;
// the bar then goes with a help that is closing.
TEST_F(SearchViewsTest, AReopenedHelpOutlivesTheClosedOneAndGoesWithTheBar)
{
    // Held by pointer so that the bar can be destroyed in the middle of the test.
    auto bar = std::make_unique<SearchBarView>(state, folder(), [] {});
    bar->show();
    // Opens, closes and opens again without an event loop, so the first help still waits for its
    // deletion beside the second.
    for (int click = 0; click < 3; ++click)
        bar->helpButton()->click();
    ASSERT_TRUE(bar->showRegexHelp());
    // A QPointer turns null when its widget is destroyed, which lets the test count the survivors
    // without touching deleted ones.
    QList<QPointer<QWidget>> helps;
    for (QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The helps are direct children that are windows of their own; this leaves out the bar's
        // ordinary controls.
        if (child->isWindow())
            helps << child;
    }
    ASSERT_EQ(helps.size(), 2);
    // Runs the pending deleteLater() calls now. The closed help must go without resetting the
    // bar's hold on the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(std::ranges::count_if(helps, [](const auto& help) { return bool(help); }), 1);
    EXPECT_TRUE(bar->showRegexHelp());

    bar->helpButton()->click();
    EXPECT_FALSE(bar->showRegexHelp());
    // The second help is closed but not yet deleted; as a child of the bar it must go with it,
    // without another turn of the event loop.
    bar.reset();
    EXPECT_TRUE(std::ranges::none_of(helps, [](const auto& help) { return bool(help); }));
}

TEST_F(SearchViewsTest, ToolbarShowsTheFieldsOfTheChosenFiltersAndKeepsTheirValues)
{
    int saves = 0;
    SearchToolbarView toolbar(state, folder(), [&] { ++saves; });
    toolbar.show();
    EXPECT_FALSE(toolbar.extensionField()->isVisible());
    EXPECT_FALSE(toolbar.rangeStartField()->isVisible());
    EXPECT_FALSE(toolbar.dayField()->isVisible());
    EXPECT_FALSE(state.hasPendingSearch());
    EXPECT_FALSE(toolbar.saveButton()->isEnabled());

    // The picker lists the kinds in the order of allCases(), so an index there is also a row here.
    const qsizetype extensionIndex =
        SearchKindFilters::allCases().indexOf(SearchKindFilter::fileExtension);
    toolbar.fileTypePicker()->setCurrentIndex(int(extensionIndex));
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the test
    // emits it itself.
    emit toolbar.fileTypePicker()->activated(int(extensionIndex));
    EXPECT_EQ(state.fileType(), SearchKindFilter::fileExtension);
    EXPECT_TRUE(toolbar.extensionField()->isVisible());
    // The kind alone makes the search worth saving, before an extension is typed.
    EXPECT_TRUE(toolbar.saveButton()->isEnabled());
    EXPECT_TRUE(state.hasPendingSearch());
    QTest::keyClicks(toolbar.extensionField(), "png");
    EXPECT_EQ(state.fileTypeExtension(), "png");

    // Another kind hides the extension field but leaves "png" in the state, ready for when the
    // kind is chosen again.
    state.setFileType(SearchKindFilter::images);
    EXPECT_FALSE(toolbar.extensionField()->isVisible());
    EXPECT_EQ(state.fileTypeExtension(), "png");
    state.setFileType(SearchKindFilter::fileExtension);
    EXPECT_EQ(toolbar.extensionField()->text(), "png");

    state.setDateFilter(SearchDateFilter::range);
    EXPECT_TRUE(toolbar.rangeStartField()->isVisible());
    EXPECT_TRUE(toolbar.rangeEndField()->isVisible());
    EXPECT_EQ(toolbar.rangeStartField()->date(), toolbar.rangeEndField()->date());
    // Editing the field must write the day back to the state, the other direction from the changes
    // above.
    toolbar.rangeStartField()->setDate(QDate(2030, 1, 2));
    EXPECT_EQ(state.dateRangeStart().date(), QDate(2030, 1, 2));
    state.setDateFilter(SearchDateFilter::onDate);
    EXPECT_FALSE(toolbar.rangeStartField()->isVisible());
    EXPECT_TRUE(toolbar.dayField()->isVisible());

    toolbar.saveButton()->click();
    EXPECT_EQ(saves, 1);
}

TEST_F(SearchViewsTest, SaveIsEnabledOnlyForSearchesThatNarrowSomething)
{
    SearchToolbarView toolbar(state, folder(), [] {});
    // Scope says where to look, not what for, so it leaves Save disabled.
    state.setScope(PanelSearchScope::allMac);
    EXPECT_FALSE(toolbar.saveButton()->isEnabled());
    state.setQuery("   ");
    EXPECT_FALSE(toolbar.saveButton()->isEnabled());
    state.setQuery("tax");
    EXPECT_TRUE(toolbar.saveButton()->isEnabled());
}

TEST(SmartFolderSaveSheetTest, SavesTheTrimmedNameAndRefusesABlankOne)
{
    QStringList saved;
    SmartFolderSaveSheet sheet("  Projects-invoice ", [&](const QString& name) { saved << name; });
    sheet.show();
    // The field shows the suggestion untouched; the spaces are cut when saving, not before.
    EXPECT_EQ(sheet.nameField()->text(), "  Projects-invoice ");
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    EXPECT_EQ(saved, QStringList{"Projects-invoice"});
    EXPECT_FALSE(sheet.isVisible());

    // Shares the list with the first sheet, so a final size of 1 proves that this one saved
    // nothing.
    SmartFolderSaveSheet blank("", [&](const QString& name) { saved << name; });
    blank.show();
    EXPECT_FALSE(blank.saveButton()->isEnabled());
    QTest::keyClicks(blank.nameField(), "   ");
    EXPECT_FALSE(blank.saveButton()->isEnabled());
    // Return does not go through the disabled button, so the save step has to refuse blank text
    // itself.
    QTest::keyClick(blank.nameField(), Qt::Key_Return);
    EXPECT_TRUE(blank.isVisible());
    QTest::keyClick(blank.nameField(), Qt::Key_Escape);
    EXPECT_FALSE(blank.isVisible());
    EXPECT_EQ(saved.size(), 1);
}
