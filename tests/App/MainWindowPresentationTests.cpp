#include "App/MainWindow.h"
#include "Common/UI/AppFont.h"
#include "Common/UI/RenameTextField.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableCellText.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Features/IconGrid/ViewModels/IconGridLayout.h"
#include "Features/IconGrid/Views/IconCellPainter.h"
#include "Features/IconGrid/Views/IconCollectionView.h"
#include "Features/IconGrid/Views/IconFileView.h"
#include "Features/Panes/Views/PaneModePopover.h"
#include "Features/PathBar/Views/PathBarView.h"
#include "Features/Tabs/Views/TabChip.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Support/AppStateTest.h"
#include "Support/PaintedText.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class MainWindowPresentationTest : public AppStateTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openAppState()); }

    // The window on `folder` in one panel, its list shown and listed.
    void open(const QString& folder)
    {
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->coordinator().navigate(QUrl::fromLocalFile(folder), PanelID::left);
        model = qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
        ASSERT_TRUE(model);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                table = nullptr;
                for (auto* view : window->findChildren<ActiveTabView*>())
                    if (view->model() == model && view->listView())
                        table = view->listView()->table();
                return table && !model->displayItems().isEmpty()
                       && table->tableModel().rowCount() == model->displayItems().size();
            },
            10000));
    }

    QAction* menuCommand(const QString& name) const
    {
        for (QAction* top : window->menuBar()->actions()) {
            if (const QMenu* menu = top->menu())
                for (QAction* action : menu->actions())
                    if (action->objectName() == name)
                        return action;
        }
        return nullptr;
    }

    ActiveTabView* view() const
    {
        for (auto* shown : window->findChildren<ActiveTabView*>())
            if (shown->model() == model)
                return shown;
        return nullptr;
    }

    bool isShown(const QUrl& url) const
    {
        const int row = table->tableModel().rowOf(url);
        return row >= 0
               && table->viewport()->rect().contains(
                   table->visualRect(table->tableModel().index(row, 0)));
    }

    std::unique_ptr<MainWindow> window;
    FileListViewModel* model = nullptr;
    FileTableView* table = nullptr;
};

// Renamed from the Edit menu far down a long list, the item stays selected and in view wherever
// the sort order moves it, and the list does not jump back to its top.
TEST_F(MainWindowPresentationTest, ARenamedItemStaysSelectedAndInView)
{
    struct Case {
        const char* from;
        const char* to;
        bool keepsItsPlace;
    };
    // A name that keeps its place, and one that moves a long way up the list.
    for (const Case& test :
         {Case{"file75.txt", "file75 final.txt", true}, Case{"file70.txt", "aaa.txt", false}}) {
        SCOPED_TRACE(test.to);
        const QString folder = dir->filePath(QStringLiteral("long-") + test.from);
        for (int i = 0; i < 80; ++i)
            TestSupport::writeFile(
                folder + QStringLiteral("/file%1.txt").arg(i, 2, 10, QChar(u'0')), "x");
        ASSERT_NO_FATAL_FAILURE(open(folder));
        const QUrl from = QUrl::fromLocalFile(folder + u'/' + QLatin1String(test.from));
        const QUrl to = QUrl::fromLocalFile(folder + u'/' + QLatin1String(test.to));
        // The rows are laid out a turn after they arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return table->verticalScrollBar()->maximum() > 0; }));
        table->scrollToBottom();
        model->setSelectedItemIDs({from});
        ASSERT_TRUE(QTest::qWaitFor([&] { return table->selectionModel()->hasSelection(); }));
        ASSERT_TRUE(isShown(from));
        const int scrolled = table->verticalScrollBar()->value();
        ASSERT_GT(scrolled, 0);

        menuCommand(QStringLiteral("filelist.menu.rename"))->trigger();
        RenameTextField* field = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            field = table->findChild<RenameTextField*>();
            return field && field->hasFocus();
        }));
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(test.to));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(to.toLocalFile()) && !model->renamingItemID(); }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return isShown(to); }, 10000));
        EXPECT_EQ(model->selectedItemIDs(), QSet<QUrl>{to});
        EXPECT_EQ(table->currentIndex().row(), table->tableModel().rowOf(to));
        if (test.keepsItsPlace) {
            EXPECT_EQ(table->verticalScrollBar()->value(), scrolled) << "the list stays put";
        }
    }
}

// A name refused because it is taken comes back in the rename field once the alert is gone, in a
// frame of the selection colour: without it the field read as a second row of that name.
TEST_F(MainWindowPresentationTest, ARefusedNameComesBackInAFramedField)
{
    for (const char* name : {"budget.csv", "notes.csv"})
        TestSupport::writeFile(dir->filePath(QStringLiteral("refused/") + name), name);
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("refused")));
    const QUrl notes = QUrl::fromLocalFile(dir->filePath("refused/notes.csv"));
    model->setSelectedItemIDs({notes});
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->selectionModel()->hasSelection(); }));
    menuCommand(QStringLiteral("filelist.menu.rename"))->trigger();
    RenameTextField* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        field = table->findChild<RenameTextField*>();
        return field && field->hasFocus();
    }));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("budget.csv"));
    QTest::keyClick(field, Qt::Key_Return);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (alert = window->findChild<QMessageBox*>()) && alert->isVisible(); }, 10000));
    QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            field = table->findChild<RenameTextField*>();
            return field && field->isVisible() && field->hasFocus()
                   && field->text() == u"budget.csv";
        },
        10000));
    const QImage shown = field->grab().toImage();
    const QColor frame = field->palette().color(QPalette::Highlight);
    const QRect edge = shown.rect();
    for (const QPoint point : {QPoint(edge.center().x(), 0), QPoint(edge.center().x(), edge.bottom()),
                               QPoint(0, edge.center().y()), QPoint(edge.right(), edge.center().y())})
        EXPECT_EQ(shown.pixelColor(point).rgb(), frame.rgb())
            << point.x() << "," << point.y() << ": no frame";
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->renamingItemID(); }));
    EXPECT_TRUE(QFile::exists(notes.toLocalFile()));
}

// A double click in the blank of a Name cell, right of a short name, opens the item as one on
// the name does: a folder is entered.
TEST_F(MainWindowPresentationTest, ADoubleClickInTheBlankOfANameCellOpensTheItem)
{
    TestSupport::writeFile(dir->filePath("blank/Notes/note.txt"), "x");
    TestSupport::writeFile(dir->filePath("blank/readme.txt"), "x");
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("blank")));
    const QUrl notes = QUrl::fromLocalFile(dir->filePath("blank/Notes"));
    const int row = table->tableModel().rowOf(notes);
    ASSERT_GE(row, 0);
    const QRect cell = table->visualRect(table->tableModel().index(row, 0));
    const QPoint blank(cell.right() - 4, cell.center().y());
    ASSERT_TRUE(table->isEmptyRowArea(blank, row)) << "the point must lie right of the name";
    // A widget's double click ends on the press: the release follows, as the user's finger does.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, blank);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, blank);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->currentURL() == notes; }, 10000))
        << model->currentURL().toString().toStdString();
}

// Going deeper in the column browser, by keys, renames the path bar, the tab and the window after
// the folder the user is in; coming back out names the outer folder again.
TEST_F(MainWindowPresentationTest, TheColumnBrowserNamesTheFolderTheUserIsIn)
{
    const QString root = dir->filePath("browse");
    TestSupport::writeFile(root + "/sub/inner/deep.txt", "x");
    TestSupport::writeFile(root + "/zfile.txt", "x");
    ASSERT_NO_FATAL_FAILURE(open(root));
    menuCommand(QStringLiteral("menu.view_as_column"))->trigger();
    const TabStatePtr tab = window->coordinator().activeTab(PanelID::left);
    // Keys move through the first column once it has listed its folder.
    const QUrl sub = QUrl::fromLocalFile(root + "/sub");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ColumnPane* first = view()->columnView() ? view()->columnView()->pane(0) : nullptr;
        return first && first->controller().model().item(sub).has_value()
               && view()->keyboardTarget() && view()->keyboardTarget()->hasFocus();
    }));
    const auto names = [&] {
        return QStringList{view()->pathBar()->displayedNames().last(), tab->displayName(),
                           window->windowTitle()};
    };
    EXPECT_EQ(names(), QStringList({"browse", "browse", "browse"}));

    struct Step {
        Qt::Key key;
        const char* shown;
    };
    // Down selects "sub" in the first column; Right enters it and selects "inner"; Left leaves.
    for (const Step& step : {Step{Qt::Key_Down, "sub"}, Step{Qt::Key_Right, "inner"},
                             Step{Qt::Key_Left, "sub"}, Step{Qt::Key_Down, "browse"}}) {
        SCOPED_TRACE(step.shown);
        if (step.key == Qt::Key_Right) {
            // Right enters the next column once it has listed its folder.
            const QUrl inner = QUrl::fromLocalFile(root + "/sub/inner");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    ColumnPane* next = view()->columnView()->pane(1);
                    return next && next->controller().model().item(inner).has_value();
                },
                20000));
        }
        QTest::keyClick(window->windowHandle(), step.key);
        const QString shown = QString::fromLatin1(step.shown);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return names() == QStringList({shown, shown, shown});
        })) << names().join(u',').toStdString();
    }
    EXPECT_EQ(tab->history().current, QUrl::fromLocalFile(root)) << "only the names follow";
}

// A middle click closes the tab under the pointer, whichever it is, and leaves the others and the
// active tab alone; the last tab of a panel stays.
TEST_F(MainWindowPresentationTest, AMiddleClickClosesTheTabUnderThePointer)
{
    for (const char* name : {"one", "two", "three"})
        TestSupport::writeFile(dir->filePath(QString::fromLatin1(name) + "/a.txt"), "x");
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("one")));
    NavigationCoordinator& coordinator = window->coordinator();
    coordinator.newTab(QUrl::fromLocalFile(dir->filePath("two")), PanelID::left);
    coordinator.newTab(QUrl::fromLocalFile(dir->filePath("three")), PanelID::left);
    const auto chipOf = [&](const QString& title) -> TabChip* {
        for (TabChip* chip : window->findChildren<TabChip*>())
            if (chip->isVisible() && chip->state().tab && chip->state().tab->displayName() == title)
                return chip;
        return nullptr;
    };
    const auto titles = [&] {
        QStringList shown;
        for (const TabStatePtr& tab : coordinator.tabs(PanelID::left))
            shown << tab->displayName();
        return shown;
    };
    const auto middleClick = [&](TabChip* chip) {
        QTest::mouseClick(window->windowHandle(), Qt::MiddleButton, {},
                          chip->mapTo(window.get(), chip->rect().center()));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return chipOf("one") && chipOf("three"); }));

    middleClick(chipOf("one"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return titles() == QStringList({"two", "three"});
    })) << titles().join(u',').toStdString();
    EXPECT_EQ(coordinator.activeTab(PanelID::left)->displayName(), QStringLiteral("three"));

    middleClick(chipOf("three"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles() == QStringList({"two"}); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chipOf("two") != nullptr; }));
    middleClick(chipOf("two"));
    EXPECT_EQ(titles(), QStringList({"two"})) << "a panel keeps its last tab";
}

// A short inactive tab shows its close button under the pointer beside its whole name, never over
// it: a click on the name shows the tab, one on the button closes it.
TEST_F(MainWindowPresentationTest, AHoveredTabsCloseButtonStandsBesideItsName)
{
    for (const char* name : {"Music", "two"})
        TestSupport::writeFile(dir->filePath(QString::fromLatin1(name) + "/a.txt"), "x");
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("Music")));
    NavigationCoordinator& coordinator = window->coordinator();
    coordinator.newTab(QUrl::fromLocalFile(dir->filePath("two")), PanelID::left);
    const auto chipOf = [&](const QString& title) -> TabChip* {
        for (TabChip* chip : window->findChildren<TabChip*>())
            if (chip->isVisible() && chip->state().tab && chip->state().tab->displayName() == title)
                return chip;
        return nullptr;
    };
    const auto at = [&](TabChip* chip, QPoint point) { return chip->mapTo(window.get(), point); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return chipOf("Music") && chipOf("two"); }));
    TabChip* music = chipOf("Music");
    ASSERT_FALSE(music->state().isActive);
    const QList<PaintedText::Run> before = PaintedText::of(*music);
    QTest::mouseMove(window->windowHandle(), at(music, music->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return music->isHovering(); }));
    ASSERT_TRUE(music->showsCloseButton());
    // Whole and in place: the button stands in the room the chip keeps beside the name.
    const QList<PaintedText::Run> hovered = PaintedText::of(*music);
    ASSERT_EQ(hovered.size(), 1);
    EXPECT_EQ(hovered.first().text, QStringLiteral("Music"));
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first().text, QStringLiteral("Music"));
    EXPECT_EQ(hovered.first().position, before.first().position);

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      at(music, hovered.first().position.toPoint() + QPoint(4, -3)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return coordinator.activeTab(PanelID::left)->displayName() == u"Music"; }));
    EXPECT_EQ(coordinator.tabs(PanelID::left).size(), 2);

    TabChip* two = chipOf("two");
    QTest::mouseMove(window->windowHandle(), at(two, two->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return two->isHovering() && two->showsCloseButton(); }));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      at(two, two->closeButtonRect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return coordinator.tabs(PanelID::left).size() == 1; }));
}

// The first folder shown holds only folders ("--", "folder"); the next one's sizes and kinds are
// still shown whole, and a width the user gives a column stays from folder to folder.
TEST_F(MainWindowPresentationTest, SizeAndKindColumnsFitEachFolderShown)
{
    for (const char* name : {"Desktop", "Music", "Pictures"})
        QDir().mkpath(dir->filePath(QStringLiteral("places/") + name));
    const QString files = dir->filePath("files");
    TestSupport::writeFile(files + "/notes.txt", "x");
    TestSupport::writeFile(files + "/report.pdf", "%PDF-1.4");
    QFile big(files + "/archive-data.bin");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(12'345'678));
    big.close();
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("places")));

    const auto shows = [&](const QString& folder) {
        return table->tableModel().rowCount() == 3
               && table->tableModel().items().first().url().toLocalFile().startsWith(folder + u'/');
    };
    window->coordinator().navigate(QUrl::fromLocalFile(files), PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(files); }, 10000));
    const auto cutTexts = [&] {
        QStringList cut;
        const QFontMetrics metrics(table->cellFont());
        for (FileListColumn column : {FileListColumn::size, FileListColumn::kind}) {
            const int room = table->columnWidth(FileTableModel::sectionOf(column)) - 8;
            for (const FileItem& item : table->tableModel().items()) {
                const QString text = FileTableCellText::text(item, column);
                if (metrics.horizontalAdvance(text) > room)
                    cut << text;
            }
        }
        return cut;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return cutTexts().isEmpty(); }))
        << cutTexts().join(u',').toStdString();

    const int kind = FileTableModel::sectionOf(FileListColumn::kind);
    table->horizontalHeader()->resizeSection(kind, 300); // the user's drag
    window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("places")), PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(dir->filePath("places")); }, 10000));
    window->coordinator().navigate(QUrl::fromLocalFile(files), PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(files); }, 10000));
    EXPECT_EQ(table->columnWidth(kind), 300);
}

// Items whose names a URL must encode are found by the URL of their path: a click selects the
// row's file, Select All from the Edit menu selects every file, and the model finds each one.
TEST_F(MainWindowPresentationTest, ItemsNamedWithUrlCharactersAreSelectedByTheirPaths)
{
    const QString folder = dir->filePath(QStringLiteral("odd #1 100%"));
    const QStringList names{QStringLiteral("100% done.txt"), QStringLiteral("a#b?c=d.txt"),
                            QStringLiteral("résumé.txt"), QStringLiteral("%41%2F.txt"),
                            QStringLiteral("two  spaces")};
    QSet<QUrl> urls;
    for (const QString& name : names) {
        TestSupport::writeFile(folder + u'/' + name, "x");
        urls.insert(QUrl::fromLocalFile(folder + u'/' + name));
    }
    ASSERT_NO_FATAL_FAILURE(open(folder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->tableModel().rowCount() == names.size(); }));

    for (const QUrl& url : std::as_const(urls)) {
        SCOPED_TRACE(url.toLocalFile().toStdString());
        const int row = table->tableModel().rowOf(url);
        ASSERT_GE(row, 0);
        EXPECT_EQ(table->tableModel().items().at(row).name, url.fileName());
        const QRect cell = table->visualRect(table->tableModel().index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->selectedItemIDs() == QSet<QUrl>{url}; }));
        EXPECT_EQ(model->selectedURLs(), QList<QUrl>{url});
        ASSERT_TRUE(model->item(url));
        EXPECT_EQ(model->item(url)->url(), url);
    }

    table->setFocus();
    menuCommand(QStringLiteral("menu.select_all"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->selectedItemIDs() == urls; }));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return table->selectionModel()->selectedRows().size() == 5; }));
}

// Every layout's name and shortcut in the layout button's list is shown whole, whatever the font.
TEST_F(MainWindowPresentationTest, TheLayoutListShowsItsNamesAndShortcutsWhole)
{
    TestSupport::writeFile(dir->filePath("a/a.txt"), "x");
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("a")));
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSizeF(usual.pointSizeF() * 1.4);
    QApplication::setFont(large);
    const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
    auto* button = window->findChild<QToolButton*>(QStringLiteral("toolbar.toggle_panes"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    PaneModePopover* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = window->findChild<PaneModePopover*>();
        return list && list->isVisible();
    }));
    QStringList cut;
    int texts = 0;
    for (const QLabel* label : list->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        const QRect shown = label->contentsRect().intersected(QRect(
            label->mapFrom(list, list->contentsRect().topLeft()), list->contentsRect().size()));
        if (shown.width() < label->fontMetrics().horizontalAdvance(label->text()))
            cut << label->text();
    }
    EXPECT_GE(texts, 2 * int(allPaneStartupModes.size()));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u',').toStdString();
    EXPECT_GE(list->width(), 230);
    list->close();
}

// In the icon view at its default size a name is shown on as few of the cell's two lines as it
// needs, in a frame as wide as the item's place in its row less a gap to its neighbours, which it
// fits when its width, rounded to whole pixels, does; it fills each line before it wraps,
// breaking at a space where it can (a dot or a hyphen is no reason to leave room); what does not
// fit is cut in the middle, so the start and the extension stay.
TEST_F(MainWindowPresentationTest, IconNamesShowWholeWhenTheyFitTheCellsLines)
{
    const QStringList whole{QStringLiteral("holiday.jpg"), QStringLiteral("landscape.png"),
                            QStringLiteral("pattern.gif"), QStringLiteral("a.txt"),
                            QStringLiteral("gradient.png")};
    const QString oneWord = QStringLiteral("panoramiclandscapesfromthenorthcoast.png");
    const QString words = QStringLiteral("summer panoramiclandscapesfromthenorthcoast.jpg");
    const QString hyphens = QStringLiteral("my-holiday-photo-from-the-north-coast.jpg");
    for (const QString& name : whole + QStringList{oneWord, words, hyphens})
        TestSupport::writeFile(dir->filePath("pictures/" + name), "x");
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("pictures")));
    auto* iconMode = window->findChild<QAction*>(QStringLiteral("toolbar.view_mode.icon"));
    ASSERT_TRUE(iconMode);
    iconMode->trigger();
    IconCollectionView* grid = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            grid = view() && view()->iconView()
                       ? view()->iconView()->findChild<IconCollectionView*>()
                       : nullptr;
            return grid && grid->isVisible() && grid->inputs().items.size() == 8;
        },
        10000));
    // The lines painted in each cell, top to bottom, by the cell's name.
    const QList<PaintedText::Run> runs = PaintedText::of(*grid->viewport());
    QHash<QString, QStringList> shown;
    const QList<FileItem>& items = grid->inputs().items;
    for (int i = 0; i < items.size(); ++i)
        for (const PaintedText::Run& run : runs)
            if (QRectF(grid->itemViewportRect(i))
                    .adjusted(-IconCellPainter::overhang(), 0, IconCellPainter::overhang(), 0)
                    .contains(run.position))
                shown[items[i].name] << run.text;
    const QChar ellipsis(0x2026);
    const double frame = IconCellPainter::nameRect(QRectF(), grid->inputs().iconSize).width();
    const QFontMetrics metrics(AppFont::font(
        grid->inputs().fontFamily, IconGridLayout::cellFontSize(grid->inputs().fontSize),
        QFont::Normal));

    for (const QString& name : whole) {
        const QStringList lines = shown[name];
        EXPECT_EQ(lines.size(), metrics.horizontalAdvance(name) <= frame ? 1 : 2)
            << lines.join(u'/').toStdString();
        EXPECT_EQ(lines.join(QString()), name) << lines.join(u'/').toStdString();
        if (lines.size() == 2) {
            EXPECT_GT(metrics.horizontalAdvance(name.left(lines[0].size() + 1)), frame)
                << lines.join(u'/').toStdString() << ": the first line has room left";
        }
    }
    const QStringList one = shown[oneWord];
    ASSERT_EQ(one.size(), 2) << one.join(u'/').toStdString();
    EXPECT_TRUE(oneWord.startsWith(one[0]) && one[0].size() > 4) << one[0].toStdString();
    EXPECT_TRUE(one[1].endsWith(QStringLiteral(".png")) && one[1].contains(ellipsis))
        << one[1].toStdString();
    const QStringList two = shown[words];
    ASSERT_EQ(two.size(), 2) << two.join(u'/').toStdString();
    EXPECT_EQ(two[0], QStringLiteral("summer"));
    EXPECT_TRUE(two[1].endsWith(QStringLiteral(".jpg")) && two[1].contains(ellipsis))
        << two[1].toStdString();
    const QStringList cut = shown[hyphens];
    ASSERT_EQ(cut.size(), 2) << cut.join(u'/').toStdString();
    ASSERT_TRUE(hyphens.startsWith(cut[0])) << cut[0].toStdString();
    // Full: not one more character of the name would fit.
    EXPECT_GT(metrics.horizontalAdvance(hyphens.left(cut[0].size() + 1)), frame)
        << cut[0].toStdString();
    EXPECT_TRUE(cut[1].endsWith(QStringLiteral(".jpg")) && cut[1].contains(ellipsis))
        << cut[1].toStdString();
}

// A picture of two colours is stored with a one-bit palette; its icon shows those colours.
TEST_F(MainWindowPresentationTest, AOneBitPaletteThumbnailKeepsItsColours)
{
    QImage picture(400, 300, QImage::Format_Mono);
    picture.setColorTable({qRgb(255, 165, 0), qRgb(0, 0, 255)});
    picture.fill(0);
    QDir().mkpath(dir->filePath("palette"));
    ASSERT_TRUE(picture.save(dir->filePath("palette/orange.png")));
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("palette")));
    window->findChild<QAction*>(QStringLiteral("toolbar.view_mode.icon"))->trigger();
    IconCollectionView* grid = nullptr;
    QColor shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            grid = view() && view()->iconView()
                       ? view()->iconView()->findChild<IconCollectionView*>()
                       : nullptr;
            if (!grid || !grid->isVisible() || grid->inputs().items.size() != 1)
                return false;
            const QPointF centre =
                IconCellPainter::pictureRect(grid->itemViewportRect(0), grid->inputs().iconSize)
                    .center();
            shown = grid->viewport()->grab().toImage().pixelColor(centre.toPoint());
            return shown == QColor(255, 165, 0);
        },
        10000))
        << shown.name().toStdString();
}

} // namespace
// The Trash's own columns fit what they show as the other columns do: where an item came from
// and when it was deleted read whole at the window's default widths.
TEST_F(MainWindowPresentationTest, TheTrashsColumnsFitTheirContent)
{
    const QString file = QDir::homePath() + "/Documents/Projects/Quarterly Reports/summary.txt";
    TestSupport::writeFile(file, "x");
    const FreedesktopTrash trash;
    trash.trash(file);
    ASSERT_NO_FATAL_FAILURE(open(trash.homeTrashPath() + QStringLiteral("/files")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return table->tableModel().items().value(0).trashOriginalPath().has_value(); },
        10000));
    QTest::qWait(50); // the columns are fitted on the view's next turn
    const FileItem item = table->tableModel().items().value(0);
    const QHeaderView* header = table->horizontalHeader();
    for (FileListColumn column : {FileListColumn::originalLocation, FileListColumn::dateDeleted}) {
        const int section = FileTableModel::sectionOf(column);
        ASSERT_FALSE(header->isSectionHidden(section));
        const int left = header->sectionViewportPosition(section);
        QStringList shown;
        for (const PaintedText::Run& run : PaintedText::of(*table->viewport()))
            if (run.position.x() >= left && run.position.x() < left + header->sectionSize(section))
                shown << run.text;
        EXPECT_EQ(shown.join(u'|'), FileTableCellText::text(item, column)) << rawName(column).toStdString();
    }
}

// Hidden columns take no room: the shown ones sit side by side and a narrow folder needs no
// horizontal scroll bar (hiding a column once left its minimum width as a gap).
TEST_F(MainWindowPresentationTest, HiddenColumnsLeaveNoGap)
{
    for (const char* name : {"Desktop", "Music", "Pictures"})
        QDir().mkpath(dir->filePath(QStringLiteral("places/") + name));
    ASSERT_NO_FATAL_FAILURE(open(dir->filePath("places")));
    const QHeaderView* header = table->horizontalHeader();
    const auto layout = [&] {
        QStringList gaps;
        int end = 0;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical))
                continue;
            if (header->sectionPosition(logical) != end)
                gaps << table->model()->headerData(logical, Qt::Horizontal).toString();
            end = header->sectionPosition(logical) + header->sectionSize(logical);
        }
        if (header->length() != end)
            gaps << QStringLiteral("length %1 != %2").arg(header->length()).arg(end);
        return gaps;
    };
    ASSERT_TRUE(header->isSectionHidden(FileTableModel::sectionOf(FileListColumn::tags)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return layout().isEmpty(); }, 5000))
        << layout().join(u',').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->horizontalScrollBar()->maximum() == 0; }, 5000));
}
