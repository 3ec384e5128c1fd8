#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListSortOrder.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableColumnContent.h"
#include "Features/FileList/ViewModels/FileTableColumns.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/FileTableHeaderView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The list's view-options menu of the real window: column checks, the sort and Reset.
class MainWindowListOptionsTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        TestSupport::writeFile(dir->filePath("listing/big.bin"), QByteArray(5000, 'x'));
        TestSupport::writeFile(dir->filePath("listing/small.txt"), "x");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
        window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("listing")),
                                       PanelID::left);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model().displayItems().size() == 2; }, 10000));
    }

    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        window.reset();
    }

    FileListViewModel& model() const
    {
        return *qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
    }

    // Opens the menu from the button over the list and gives the entry titled `title`: a column
    // check, or with `sorting` an entry of the sort section.
    QAction* menuEntry(const QString& title, bool sorting = false)
    {
        QToolButton* button = nullptr;
        for (ListFileView* list : window->findChildren<ListFileView*>())
            if (list->isVisibleTo(window.get()))
                button = list->findChild<QToolButton*>("viewOptionsButton");
        EXPECT_TRUE(button);
        if (!button)
            return nullptr;
        button->click();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_TRUE(menu);
        bool inSort = false;
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            inSort = inSort || action->text() == L10n::text("filelist.view_options.sort_section");
            if (action->text() == title && inSort == sorting)
                return action;
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
        return nullptr;
    }

    void choose(const QString& title, bool sorting = false)
    {
        QAction* action = menuEntry(title, sorting);
        ASSERT_TRUE(action);
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        action->trigger();
        menu->close();
    }

    bool checked(const QString& title, bool sorting = false)
    {
        QAction* action = menuEntry(title, sorting);
        const bool on = action && action->isChecked();
        QApplication::activePopupWidget()->close();
        return on;
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowListOptionsTest, ColumnsSortAndResetFromTheViewOptionsMenu)
{
    const QString tags = FileTableColumns::title(FileListColumn::tags);
    const QString size = FileTableColumns::title(FileListColumn::size);
    const QString name = FileTableColumns::title(FileListColumn::name);
    EXPECT_FALSE(checked(tags));
    ASSERT_NO_FATAL_FAILURE(choose(tags));
    EXPECT_TRUE(model().visibleColumns().contains(FileListColumn::tags));
    EXPECT_TRUE(checked(tags));

    // A new column sorts ascending, the same one again descending; the menu shows which.
    ASSERT_NO_FATAL_FAILURE(choose(size, true));
    EXPECT_EQ(model().sortDescriptor(), (FileListSortDescriptor{FileListColumn::size, true}));
    EXPECT_EQ(model().displayItems().first().name, "small.txt");
    EXPECT_TRUE(checked(size + " ▲", true));
    ASSERT_NO_FATAL_FAILURE(choose(size + " ▲", true));
    EXPECT_EQ(model().sortDescriptor(), (FileListSortDescriptor{FileListColumn::size, false}));
    EXPECT_EQ(model().displayItems().first().name, "big.bin");
    EXPECT_TRUE(checked(size + " ▼", true));

    // Reset: the standard columns, by name ascending, in the standard order.
    window->coordinator().setColumnOrder({FileListColumn::size, FileListColumn::name},
                                         PanelID::left);
    ASSERT_NO_FATAL_FAILURE(choose(L10n::text("filelist.view_options.reset"), true));
    EXPECT_FALSE(model().visibleColumns().contains(FileListColumn::tags));
    EXPECT_EQ(model().sortDescriptor(), (FileListSortDescriptor{FileListColumn::name, true}));
    EXPECT_EQ(window->coordinator().columnOrder(PanelID::left), FileListColumns::allCases());
    EXPECT_TRUE(checked(name + " ▲", true));
}

// A folder too long to fit its columns at once: the rows arrive sorted from the thread that
// listed them, the columns fit the listing once a pool thread has read it, and a sort chosen from
// the menu applies.
TEST_F(MainWindowListOptionsTest, ALargeFolderShowsSortedAndFitsItsColumns)
{
    const int count = 2500;
    const QString folder = dir->filePath("large");
    for (int i = 0; i < count; ++i)
        TestSupport::writeFile(QStringLiteral("%1/file %2.txt").arg(folder).arg(count - i), "x");
    TestSupport::writeFile(folder + "/big.bin", QByteArray(56789, 'x'));
    window->coordinator().navigate(QUrl::fromLocalFile(folder), PanelID::left);
    FileTableView* table = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (ListFileView* list : window->findChildren<ListFileView*>())
                if (list->isVisibleTo(window.get()))
                    table = list->table();
            return table && table->tableModel().rowCount() == count + 1 && !model().isLoading();
        },
        30000));

    const QList<FileItem>& rows = table->tableModel().items();
    const FileListSortOrder byName({FileListColumn::name, true});
    for (qsizetype i = 1; i < rows.size(); ++i)
        ASSERT_TRUE(byName.precedes(rows[i - 1], rows[i])) << i;
    EXPECT_EQ(rows.first().name, "big.bin");
    EXPECT_EQ(rows.last().name, "file 2500.txt");

    const FileTableColumnContent content = FileTableColumnContent::of(rows);
    FileTableHeaderView& header = table->headerView();
    for (FileListColumn column : {FileListColumn::size, FileListColumn::modified}) {
        const int fitted =
            int(std::lround(content.fittedWidth(column, table->cellFont(), header.font())));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return header.sectionSize(FileTableModel::sectionOf(column)) == fitted;
        })) << rawName(column).toStdString();
    }

    ASSERT_NO_FATAL_FAILURE(choose(FileTableColumns::title(FileListColumn::size), true));
    ASSERT_NO_FATAL_FAILURE(choose(FileTableColumns::title(FileListColumn::size) + " ▲", true));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return table->tableModel().items().first().name == QStringLiteral("big.bin"); }));
    EXPECT_EQ(model().sortDescriptor(), (FileListSortDescriptor{FileListColumn::size, false}));
}
