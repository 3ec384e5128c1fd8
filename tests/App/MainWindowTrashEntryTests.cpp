#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/PathBar/ViewModels/PathBarComponents.h"
#include "Features/PathBar/Views/PathBarView.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashItemInfo.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/DragSimulation.h"
#include "Support/PanelListing.h"
#include "Support/TestSupport.h"

#include <QDragEnterEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kWait = 20'000;

// The real window with two panels: a folder of the test's on the left, the home Trash on the
// right.
class MainWindowTrashEntryTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        AppRuntime::setTransferCenter(&center);
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        window->setPaneMode(PaneStartupMode::dual);
        items = trash.homeTrashPath() + QStringLiteral("/files");
    }

    void TearDown() override
    {
        window.reset();
        AppRuntime::setTransferCenter(nullptr);
        AppFolders::setRealHomeOverride(QString());
    }

    QString path(const QString& relative) const { return dir->filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    QAction* action(const char* name) const
    {
        return TestSupport::childAction(window.get(), QString::fromLatin1(name));
    }

    ActiveTabView* tabView(PanelID panel) const
    {
        QObject* model = window->coordinator().activeTab(panel)->viewModel();
        for (ActiveTabView* view : window->findChildren<ActiveTabView*>()) {
            if (view->model() == model)
                return view;
        }
        return nullptr;
    }

    // Trashes a first item, so that the Trash exists, and shows the Trash in the right panel
    // once it lists that item (it may hold others of earlier tests of this process).
    void showTrashWithASeed()
    {
        TestSupport::writeFile(path("seed.txt"), "seed");
        ASSERT_FALSE(trash.trash(path("seed.txt")).isEmpty());
        const QUrl folder = QUrl::fromLocalFile(items);
        window->coordinator().navigate(folder, PanelID::right);
        auto* model = qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::right)->viewModel());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return model->currentURL() == folder && !model->isLoading()
                       && std::any_of(model->items().cbegin(), model->items().cend(),
                                      [](const FileItem& item) {
                                          return item.url().fileName() == u"seed.txt";
                                      });
            },
            kWait));
    }

    const FreedesktopTrash trash;
    QString items;
    std::unique_ptr<MainWindow> window;
};

// Paste of what was cut and Move Here into the Trash view move the clipboard's items to the
// Trash as Move to Trash does, with the record Put Back needs; a copy pasted there is refused
// with the Trash's reason and leaves its original in place. Nothing can be made there in place.
TEST_F(MainWindowTrashEntryTest, WhatIsPastedIntoTheTrashGoesThroughMoveToTrashAndACopyIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(showTrashWithASeed());
    for (const char* name : {"cut.txt", "copied.txt", "toolbar.txt", "moved.txt"})
        TestSupport::writeFile(path(QStringLiteral("listing/") + name), name);
    FileListViewModel* left = TestSupport::showInPanel(*window, PanelID::left, url("listing"), 4);
    auto* right = qobject_cast<FileListViewModel*>(
        window->coordinator().activeTab(PanelID::right)->viewModel());

    const struct {
        const char* file;
        const char* take; // Edit's command that puts the item on the clipboard
        const char* paste;
        bool trashed;
    } cases[] = {
        {"cut.txt", "filelist.menu.cut", "filelist.menu.paste", true},
        {"copied.txt", "filelist.menu.copy", "filelist.menu.paste", false},
        {"toolbar.txt", "filelist.menu.copy", "toolbar.paste", false},
        {"moved.txt", "filelist.menu.copy", "menu.paste_move", true},
    };
    int leftItems = 4;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file);
        const QString original = path(QStringLiteral("listing/") + each.file);
        window->coordinator().setActivePanel(PanelID::left);
        ASSERT_TRUE(QTest::qWaitFor([&] { return left->items().size() == leftItems; }, kWait));
        left->setSelectedItemIDs({QUrl::fromLocalFile(original)});
        ASSERT_TRUE(action(each.take));
        ASSERT_TRUE(QTest::qWaitFor([&] { return action(each.take)->isEnabled(); }, kWait));
        action(each.take)->trigger();
        window->coordinator().setActivePanel(PanelID::right);
        ASSERT_TRUE(QTest::qWaitFor([&] { return action(each.paste)->isEnabled(); }, kWait));
        action(each.paste)->trigger();
        const QString inTrash = items + u'/' + each.file;
        if (each.trashed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(inTrash); }, kWait));
            EXPECT_FALSE(QFile::exists(original));
            EXPECT_EQ(TrashItemInfo::originalPath(inTrash, trash.homeTrashPath()), original);
            --leftItems;
            continue;
        }
        // The refusal is told in the window, and nothing moved.
        QMessageBox* told = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QMessageBox* box : window->findChildren<QMessageBox*>())
                    if (box->isVisible() && box->text() == L10n::text("trash.paste.copy_refused"))
                        told = box;
                return told != nullptr;
            },
            kWait));
        told->buttons().first()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !right->errorMessage(); }, kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
        EXPECT_TRUE(QFile::exists(original));
        EXPECT_FALSE(QFile::exists(inTrash));
    }

    // Making an item in the Trash would leave it without a record.
    EXPECT_FALSE(action("menu.new_folder")->isEnabled());
    EXPECT_FALSE(action("toolbar.new_folder")->isEnabled());
    window->coordinator().setActivePanel(PanelID::left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return action("toolbar.new_folder")->isEnabled(); }, kWait));

    // The last paste is undone like a Move to Trash.
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
    QAction* undo = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.undo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }, kWait));
    undo->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("listing/moved.txt")); }, kWait));
    EXPECT_FALSE(QFile::exists(items + QStringLiteral("/moved.txt")));
}

// The Trash lists each item by the name it had, the one Put Back gives it again, though the Trash
// stores a second item of a name under a name made unique; the name's tip tells the stored one.
TEST_F(MainWindowTrashEntryTest, TheTrashShowsEachItemByTheNameItHad)
{
    QMap<QString, QString> expected; // stored name: shown name
    for (const QString folder : {"one", "two"}) {
        TestSupport::writeFile(path(folder + "/twin.txt"), "twin");
        QDir().mkpath(path(folder + "/Twins"));
        for (const char* name : {"twin.txt", "Twins"})
            expected.insert(QFileInfo(trash.trash(path(folder + '/' + name))).fileName(), name);
    }
    ASSERT_EQ(expected.size(), 4);
    ASSERT_NO_FATAL_FAILURE(showTrashWithASeed());
    auto* table = tabView(PanelID::right)->findChild<FileTableView*>();
    ASSERT_TRUE(table);
    // The Trash may hold items of earlier tests of this process.
    const auto shown = [&] {
        QMap<QString, QString> names;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex name = table->model()->index(row, 0);
            const QString tip = name.data(Qt::ToolTipRole).toString();
            if (expected.contains(tip))
                names.insert(tip, name.data(Qt::DisplayRole).toString());
        }
        return names;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected; }, kWait))
        << QStringList(shown().values()).join(", ").toStdString();
}

// The Trash's path bar is one chip that never expands into the folder the Trash is stored in, so
// a drag on its way to the chip meets no other chip, and what is dropped there is trashed; a
// drag that only passes over the toggle of another folder's bar leaves it as it is, one that
// rests there expands it. Neither the Trash nor a folder a drag sprang open is a recent folder.
TEST_F(MainWindowTrashEntryTest, TheTrashChipTakesDropsAndADragNeverRebuildsTheBarInPassing)
{
    TestSupport::writeFile(path("home/listing/dropped.txt"), "dropped");
    TestSupport::writeFile(path("home/listing/deeper/inside.txt"), "inside");
    ASSERT_NO_FATAL_FAILURE(showTrashWithASeed());
    PathBarView* trashBar = tabView(PanelID::right)->pathBar();
    ASSERT_EQ(trashBar->components().size(), 1);
    trashBar->setExpanded(true);
    ASSERT_EQ(trashBar->components().size(), 1);
    trashBar->setExpanded(false);
    // A rebuilt bar's chips show on the next turn of the event loop.
    QToolButton* chip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QToolButton* each : trashBar->findChildren<QToolButton*>())
                if (each->isVisible() && each->toolTip() == items)
                    chip = each;
            return chip != nullptr;
        },
        kWait));
    auto* data = new QMimeData;
    const QString original = path("home/listing/dropped.txt");
    data->setUrls({QUrl::fromLocalFile(original)});
    const DragSimulation::Outcome outcome = DragSimulation::fromOtherProgram(
        chip, QPoint(3, 3), data, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    EXPECT_TRUE(outcome.dropped);
    const QString inTrash = items + QStringLiteral("/dropped.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(inTrash); }, kWait));
    EXPECT_EQ(TrashItemInfo::originalPath(inTrash, trash.homeTrashPath()), original);

    // A folder below the home folder shows the toggle; the test's folder stands in for home.
    AppFolders::setRealHomeOverride(path("home"));
    FileListViewModel* left =
        TestSupport::showInPanel(*window, PanelID::left, url("home/listing"), 1);
    PathBarView* bar = tabView(PanelID::left)->pathBar();
    ASSERT_FALSE(bar->components().isEmpty());
    ASSERT_EQ(bar->components().first().kind, PathBarComponents::Component::Kind::collapsedToggle);
    QLabel* toggle = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QLabel* each : bar->findChildren<QLabel*>())
                if (each->isVisible() && each->text() == QStringLiteral("»"))
                    toggle = each;
            return toggle != nullptr;
        },
        kWait));
    QMimeData files;
    files.setUrls({url("home/listing/deeper/inside.txt")});
    const auto enter = [&] {
        QDragEnterEvent entry(QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(toggle, &entry);
    };
    enter();
    QDragLeaveEvent leave;
    QApplication::sendEvent(toggle, &leave);
    // The leave stopped the rest: nothing may expand it now.
    QTest::qWait(700);
    EXPECT_FALSE(bar->isExpanded());
    enter();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isExpanded(); }, kWait));

    // A folder the spring opened is no visit; the Trash, a folder in it and the folders that
    // store it are never recent ones.
    window->coordinator().springOpen(url("home/listing/deeper"), PanelID::left);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return left->currentURL() == url("home/listing/deeper"); }, kWait));
    QDir().mkpath(path("trashed folder"));
    const QStringList storage{trash.homeTrashPath(), trash.homeTrashPath() + "/info", items,
                              trash.trash(path("trashed folder"))};
    for (const QString& folder : storage)
        window->coordinator().navigate(QUrl::fromLocalFile(folder), PanelID::left);
    for (const RecentFolderEntry& entry : window->recentFolders().entries()) {
        EXPECT_NE(entry.path, path("home/listing/deeper"));
        EXPECT_FALSE(storage.contains(entry.path)) << entry.path.toStdString();
    }
    EXPECT_EQ(window->recentFolders().entries().first().path, path("home/listing"));
}

} // namespace
