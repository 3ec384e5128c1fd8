#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Features/Search/Views/SearchBarView.h"
#include "Features/Search/Views/SearchToolbarView.h"
#include "Support/AppStateTest.h"
#include "Support/PaintedText.h"
#include "Support/PanelListing.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kWait = 20'000;

// A search in the real window: Ctrl+F in a folder with one name in two years' folders.
class MainWindowSearchTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        for (const char* year : {"2025", "2026"})
            TestSupport::writeFile(
                dir->filePath(QStringLiteral("Documents/%1/invoice-%1-01.txt").arg(year)), "x");
    }

    void openWindow()
    {
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->coordinator().setActivePanel(PanelID::left);
        TestSupport::showInPanel(*window, PanelID::left,
                                 QUrl::fromLocalFile(dir->filePath("Documents")), 2);
    }

    ActiveTabView* leftView() const
    {
        auto* model = window->coordinator().activeTab(PanelID::left)->viewModel();
        for (auto* view : window->findChildren<ActiveTabView*>())
            if (view->model() == model)
                return view;
        return nullptr;
    }

    // Ctrl+F, the text typed into the search field; the table once it shows both hits.
    FileTableView* search(const QString& text)
    {
        QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        SearchBarView* bar = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    bar = leftView()->findChild<SearchBarView*>();
                    return bar && bar->isVisible() && bar->textField()->hasFocus();
                },
                kWait))
            return nullptr;
        QTest::keyClicks(bar->textField(), text);
        FileTableView* table = nullptr;
        const bool found = QTest::qWaitFor(
            [&] {
                table = leftView()->listView() ? leftView()->listView()->table() : nullptr;
                if (!table || table->tableModel().rowCount() != 2)
                    return false;
                for (const FileItem& item : table->tableModel().items())
                    if (!item.name.startsWith(u"invoice"))
                        return false;
                return true;
            },
            kWait);
        QTest::qWait(50); // the columns are fitted on the view's next turn
        return found ? table : nullptr;
    }

    // What each row's name cell shows, top to bottom.
    static QStringList nameCells(FileTableView& table)
    {
        const int section = FileTableModel::sectionOf(FileListColumn::name);
        const int left = table.horizontalHeader()->sectionViewportPosition(section);
        const int right = left + table.horizontalHeader()->sectionSize(section);
        QStringList rows(table.tableModel().rowCount());
        for (const PaintedText::Run& run : PaintedText::of(*table.viewport())) {
            const int row = table.rowAt(int(run.position.y()) - 4);
            if (row >= 0 && run.position.x() >= left && run.position.x() < right)
                rows[row] += (rows[row].isEmpty() ? QString() : QStringLiteral(" | ")) + run.text;
        }
        return rows;
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

// Each hit says which folder it lies in, next to its name: whole when the Name column is fitted
// to the results, and still telling the two apart when the user keeps the column narrow.
TEST_F(MainWindowSearchTest, ResultsShowTheFolderOfEachHitAtAnyNameWidth)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    const QString documents = dir->filePath("Documents");
    // The column is fitted at most to the table's width, and these folders lie in the build
    // folder, whose path may be of any length: the window is made wide enough for them.
    FileTableView* shown = leftView()->listView() ? leftView()->listView()->table() : nullptr;
    ASSERT_TRUE(shown);
    const int needed =
        QFontMetrics(shown->font()).horizontalAdvance("invoice-2025-01.txt" + documents + "/2025")
            * 3 / 2
        + 200;
    while (shown->viewport()->width() < needed && window->width() < 40'000) {
        window->resize(window->width() + std::max(200, needed - shown->viewport()->width()), 700);
        QApplication::processEvents();
    }
    ASSERT_GE(shown->viewport()->width(), needed);
    FileTableView* table = search(QStringLiteral("invoice"));
    ASSERT_TRUE(table);
    EXPECT_EQ(nameCells(*table).join('\n').toStdString(),
              (QStringList{QStringLiteral("invoice-2025-01.txt | ") + documents + "/2025",
                           QStringLiteral("invoice-2026-01.txt | ") + documents + "/2026"})
                  .join('\n')
                  .toStdString());

    table->horizontalHeader()->resizeSection(FileTableModel::sectionOf(FileListColumn::name), 200);
    const QStringList narrow = nameCells(*table);
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_TRUE(narrow[0].endsWith(u"…/2025")) << narrow[0].toStdString();
    EXPECT_TRUE(narrow[1].endsWith(u"…/2026")) << narrow[1].toStdString();
}

// The button that saves the search shows its words whole beside its icon where the row has room
// for them, else its icon alone with the words in its tip: never cut to a few letters.
TEST_F(MainWindowSearchTest, TheSaveButtonShowsItsWordsWholeOrItsIconAlone)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_TRUE(search(QStringLiteral("invoice")));
    auto* row = leftView()->findChild<SearchToolbarView*>();
    ASSERT_TRUE(row);
    QToolButton* save = row->saveButton();
    const QString words = L10n::text("search.save_smart_folder");
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaintedText::textsOf(*save) == QStringList{words}; }))
        << PaintedText::textsOf(*save).join(", ").toStdString();

    window->setPaneMode(PaneStartupMode::tripleHorizontal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaintedText::textsOf(*save).isEmpty(); }))
        << PaintedText::textsOf(*save).join(", ").toStdString();
    EXPECT_EQ(save->toolTip(), words);
}

// Escape with the expression help open closes the help only; the next Escape closes the search.
TEST_F(MainWindowSearchTest, EscapeClosesTheExpressionHelpBeforeTheSearch)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_TRUE(search(QStringLiteral("invoice")));
    auto* bar = leftView()->findChild<SearchBarView*>();
    ASSERT_TRUE(bar);
    QTest::mouseClick(bar->helpButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->showRegexHelp(); }, kWait));
    QWidget* help = bar->regexHelpPopup();
    // Every pattern shows whole, and the button that opened it is a question mark: GNOME's
    // theme draws "help-about" as a star.
    for (const QLabel* pattern : help->findChildren<QLabel*>(QStringLiteral("regexHelpPattern")))
        EXPECT_GE(pattern->contentsRect().width(),
                  pattern->fontMetrics().horizontalAdvance(pattern->text()))
            << pattern->text().toStdString();
    EXPECT_NE(bar->helpButton()->icon().name(), QStringLiteral("help-about"));
    if (QIcon::hasThemeIcon(QStringLiteral("dialog-question"))) {
        EXPECT_EQ(bar->helpButton()->icon().name(), QStringLiteral("dialog-question"));
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : help,
                    Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->showRegexHelp(); }, kWait));
    QApplication::processEvents();
    ASSERT_TRUE(leftView()->findChild<SearchBarView*>()) << "the search closed";
    EXPECT_TRUE(bar->isVisible());

    bar->textField()->setFocus();
    QTest::keyClick(bar->textField(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto* shown = leftView()->findChild<SearchBarView*>();
            return !shown || !shown->isVisible();
        },
        kWait));
}
