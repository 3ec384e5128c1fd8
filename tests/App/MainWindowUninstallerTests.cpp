#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/Uninstaller/Views/ApplicationDeleterSheet.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=Shortcut\nExec=shortcut\n";

class MainWindowUninstallerTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        AppRuntime::setTransferCenter(&center);
        trashedBefore = trashEntries();
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
    }

    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        for (ApplicationDeleterSheet* sheet : sheets())
            sheet->close();
        // A Trash job still finishing would outlive the queue it belongs to.
        EXPECT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, 30000));
        window.reset();
        AppRuntime::setTransferCenter(nullptr);
        // The Trash is the whole test run's: what these tests put there goes again.
        const QString trash = FreedesktopTrash().homeTrashPath();
        for (const QString& name : trashEntries()) {
            if (trashedBefore.contains(name))
                continue;
            QFile::remove(trash + "/files/" + name);
            QFile::remove(trash + "/info/" + name + ".trashinfo");
        }
    }

    static QStringList trashEntries()
    {
        return QDir(FreedesktopTrash().homeTrashPath() + "/files")
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    FileListViewModel& model() const
    {
        return *qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
    }

    void showFolder(const QString& path)
    {
        window->coordinator().navigate(QUrl::fromLocalFile(path), PanelID::left);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return model().currentURL() == QUrl::fromLocalFile(path) && !model().isLoading()
                       && table() && table()->model()->rowCount() == model().displayItems().size();
            },
            10000));
    }

    FileTableView* table() const
    {
        for (FileTableView* view : window->findChildren<FileTableView*>())
            if (view->isVisibleTo(window.get()))
                return view;
        return nullptr;
    }

    QMenu* rightClickRow(const QUrl& url)
    {
        FileTableView* view = table();
        EXPECT_TRUE(QTest::qWaitFor([&] { return model().item(url).has_value(); }, 10000));
        const int row = int(model().displayItems().indexOf(*model().item(url)));
        const QPoint point = view->visualRect(view->model()->index(row, 0)).center();
        model().setSelectedItemIDs({url});
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QAction* entry(QWidget* menu, const QString& name)
    {
        return TestSupport::childAction(menu, name);
    }

    QList<ApplicationDeleterSheet*> sheets() const
    {
        QList<ApplicationDeleterSheet*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<ApplicationDeleterSheet*>(widget);
                sheet && sheet->isVisible())
                shown << sheet;
        return shown;
    }

    // Chooses Delete Application in the row's menu; the sheet it opened, once it has loaded.
    ApplicationDeleterSheet* deleteApplication(const QUrl& url)
    {
        QMenu* menu = rightClickRow(url);
        // The entry joins the open menu once the disk has been asked.
        QAction* action = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (action = entry(menu, "filelist.menu.delete_application")); }, 10000));
        if (!action)
            return nullptr;
        action->trigger();
        menu->close();
        ApplicationDeleterSheet* sheet = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto shown = sheets();
                sheet = shown.isEmpty() ? nullptr : shown.first();
                return sheet && !sheet->viewModel().isLoading();
            },
            10000));
        return sheet;
    }

    QAction* menuBarAction(const QString& name) const { return entry(window->menuBar(), name); }

    std::unique_ptr<MainWindow> window;
    QStringList trashedBefore;
};

} // namespace

TEST_F(MainWindowUninstallerTest, ADesktopShortcutGoesToTheTrashAlone)
{
    // A shortcut on the Desktop to a program whose settings live in the config folder.
    const QString shortcut = dir->filePath("Desktop/shortcut.desktop");
    TestSupport::writeFile(shortcut, launcher);
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/shortcut/rc";
    TestSupport::writeFile(settings, "keep");
    ASSERT_NO_FATAL_FAILURE(showFolder(dir->filePath("Desktop")));
    const QUrl url = QUrl::fromLocalFile(shortcut);
    EXPECT_FALSE(entry(rightClickRow(url), "filelist.menu.delete_application"));
    QApplication::activePopupWidget()->close();

    model().setSelectedItemIDs({url});
    QAction* moveToTrash = menuBarAction("filelist.menu.move_to_trash");
    ASSERT_TRUE(moveToTrash && moveToTrash->isEnabled());
    moveToTrash->trigger();
    const QString trashed = FreedesktopTrash().homeTrashPath() + "/files/shortcut.desktop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(trashed); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(shortcut));
    EXPECT_TRUE(QFileInfo::exists(settings));
    EXPECT_TRUE(sheets().isEmpty());
}

TEST_F(MainWindowUninstallerTest, DeleteApplicationRemovesOnlyWhatTheUserOwns)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString own = data + "/applications/org.example.Pad.desktop";
    TestSupport::writeFile(own, "[Desktop Entry]\nType=Application\nName=Scratch Pad\nExec=pad\n");
    TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/org.example.Pad/rc", "x");
    ASSERT_NO_FATAL_FAILURE(showFolder(data + "/applications"));
    ApplicationDeleterSheet* sheet = deleteApplication(QUrl::fromLocalFile(own));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->viewModel().candidates().size(), 2);
    EXPECT_EQ(sheet->findChildren<QLabel*>("candidateName").first()->text(), "Scratch Pad");
    sheet->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets().isEmpty(); }, 10000));

    // The user's copy of an installed program's launcher goes alone: the program's settings stay.
    const QString program = dir->filePath("usr/bin/code");
    TestSupport::writeFile(program, "ELF");
    const QString copy = data + "/applications/code.desktop";
    TestSupport::writeFile(copy, "[Desktop Entry]\nType=Application\nName=Code\nExec="
                                     + program.toUtf8() + " %F\n");
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/code/settings.json";
    TestSupport::writeFile(settings, "{}");
    ASSERT_NO_FATAL_FAILURE(showFolder(data + "/applications"));
    sheet = deleteApplication(QUrl::fromLocalFile(copy));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->viewModel().candidates().size(), 1);
    EXPECT_EQ(sheet->viewModel().candidates().first().url, QUrl::fromLocalFile(copy));
    EXPECT_EQ(sheet->findChild<QLabel*>("uncheckHint")->text(),
              L10n::format(QStringLiteral("app_deleter.owner.launcher_override"), {"Code"}));
    auto* confirm = sheet->findChild<QAbstractButton*>("confirmButton");
    ASSERT_TRUE(confirm && confirm->isEnabled());
    confirm->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets().isEmpty(); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(settings));

    // A Flatpak export: the sheet names the command and offers nothing to remove.
    const QString exported =
        dir->filePath("flatpak/exports/share/applications/org.gnome.Maps.desktop");
    TestSupport::writeFile(exported, "[Desktop Entry]\nType=Application\nName=Maps\n");
    ASSERT_NO_FATAL_FAILURE(showFolder(QFileInfo(exported).path()));
    sheet = deleteApplication(QUrl::fromLocalFile(exported));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->viewModel().candidates().isEmpty());
    EXPECT_TRUE(sheet->findChild<QLabel*>("emptyText")
                    ->text()
                    .contains("flatpak uninstall org.gnome.Maps"));
    EXPECT_FALSE(sheet->findChild<QWidget*>("confirmButton")->isEnabled());
    EXPECT_FALSE(sheet->findChild<QWidget*>("uncheckHint")->isVisible());
}

// An AppImage and the launcher made for it carry one name and about one size: each row says
// which item it is by its path.
TEST_F(MainWindowUninstallerTest, RowsOfOneNameSayWhichItemTheyAreByPath)
{
    const QString image = dir->filePath("Apps/Fancy-1.0-x86_64.AppImage");
    TestSupport::writeFile(image, "ELF");
    QFile::setPermissions(image, QFile::permissions(image) | QFileDevice::ExeOwner);
    const QString launcherPath =
        qEnvironmentVariable("XDG_DATA_HOME") + "/applications/appimagekit-fancy.desktop";
    TestSupport::writeFile(launcherPath, "[Desktop Entry]\nType=Application\nName=Fancy App\nExec="
                                             + image.toUtf8() + "\n");
    ASSERT_NO_FATAL_FAILURE(showFolder(dir->filePath("Apps")));
    ApplicationDeleterSheet* sheet = deleteApplication(QUrl::fromLocalFile(image));
    ASSERT_TRUE(sheet);
    QStringList names;
    for (const QLabel* label : sheet->findChildren<QLabel*>("candidateName"))
        names << label->text();
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"Fancy App", "Fancy App"}));
    QStringList paths;
    for (const QLabel* label : sheet->findChildren<QLabel*>("candidatePath"))
        paths << label->toolTip();
    ASSERT_GE(paths.size(), 2);
    EXPECT_EQ(paths.mid(0, 2), (QStringList{image, launcherPath}));
    for (const QLabel* label : sheet->findChildren<QLabel*>("candidatePath"))
        EXPECT_TRUE(label->text().endsWith(QFileInfo(label->toolTip()).fileName()))
            << label->text().toStdString();
    sheet->reject();
}

TEST_F(MainWindowUninstallerTest, AnAppImageInTheColumnViewCanBeDeletedEveryWay)
{
    const QString folder = dir->filePath("Apps");
    const QString image = folder + "/Tool-1.0-x86_64.AppImage";
    TestSupport::writeFile(image, "ELF");
    QFile::setPermissions(image, QFile::permissions(image) | QFileDevice::ExeOwner);
    ASSERT_NO_FATAL_FAILURE(showFolder(folder));
    window->coordinator().activeTab(PanelID::left)->setViewMode(FileListViewMode::column);
    ColumnPane* pane = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (ActiveTabView* view : window->findChildren<ActiveTabView*>())
                if (view->model() == &model() && view->columnView())
                    pane = view->columnView()->pane(0);
            return pane && pane->rowAt(pane->rowViewportRect(0).center());
        },
        10000));
    const QPoint row = pane->rowViewportRect(0).center();
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().columnSelectedItem().has_value(); }, 10000));

    // Delete Application from the column's own menu shows the uninstaller.
    QContextMenuEvent event(QContextMenuEvent::Mouse, row, pane->viewport()->mapToGlobal(row));
    QApplication::sendEvent(pane->viewport(), &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    QAction* deleteApp = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (deleteApp = entry(menu, "filelist.menu.delete_application")); }, 10000));
    deleteApp->trigger();
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheets().isEmpty(); }, 10000));
    sheets().first()->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets().isEmpty(); }, 10000));

    // Delete Immediately asks first.
    pane->setFocus();
    QAction* deleteNow = menuBarAction("menu.delete_immediately");
    ASSERT_TRUE(deleteNow);
    deleteNow->trigger();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->objectName() == "deleteImmediatelyConfirmation")
                    box = qobject_cast<QMessageBox*>(widget);
            return box != nullptr;
        },
        10000));
    box->reject();

    // Move to Trash trashes it like any file.
    pane->setFocus();
    QAction* moveToTrash = menuBarAction("filelist.menu.move_to_trash");
    ASSERT_TRUE(moveToTrash);
    moveToTrash->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(image); }, 10000));
    EXPECT_TRUE(
        QFileInfo::exists(FreedesktopTrash().homeTrashPath() + "/files/Tool-1.0-x86_64.AppImage"));
}

// An AppImage the user owns is offered for removal whatever its name, its leftovers are found by
// the same name, and it goes to the Trash by its bytes.
TEST_F(MainWindowUninstallerTest, AnAppImageOfAnyNameIsOfferedAndRemoved)
{
    const QByteArray folder = ByteNames::bytes(dir->filePath("Apps"));
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray config = ByteNames::bytes(qEnvironmentVariable("XDG_CONFIG_HOME"));
    const QByteArray trashFiles = ByteNames::bytes(FreedesktopTrash().homeTrashPath()) + "/files";
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray stem = name.bytes.left(200) + " Tool";
        const QByteArray image = folder + '/' + stem + ".AppImage";
        const QByteArray leftover = config + '/' + stem;
        ASSERT_TRUE(ByteNames::writeRaw(image, "ELF"));
        ASSERT_EQ(::chmod(image.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(leftover.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(leftover + "/rc", "settings"));
        const QList<QByteArray> trashedBefore = ByteNames::entries(trashFiles);
        ASSERT_NO_FATAL_FAILURE(showFolder(ByteNames::text(folder)));

        ApplicationDeleterSheet* sheet =
            deleteApplication(QUrl::fromLocalFile(ByteNames::text(image)));
        ASSERT_TRUE(sheet);
        const QList<ApplicationDeleterCandidate> candidates = sheet->viewModel().candidates();
        ASSERT_EQ(candidates.size(), 2);
        EXPECT_EQ(ByteNames::bytes(candidates.at(0).url.toLocalFile()), image);
        EXPECT_GT(candidates.at(0).sizeBytes, 0);
        EXPECT_EQ(ByteNames::bytes(candidates.at(1).url.toLocalFile()), leftover);
        // Shown as the list shows it, elided in the middle when long.
        const QString shownName = sheet->findChildren<QLabel*>("candidateName").first()->text();
        const QString expected = FileNameBytes::displayed(ByteNames::text(stem));
        EXPECT_TRUE(shownName == expected
                    || (expected.startsWith(shownName.section(QChar(0x2026), 0, 0))
                        && expected.endsWith(shownName.section(QChar(0x2026), 1))))
            << shownName.toStdString();
        auto* confirm = sheet->findChild<QAbstractButton*>("confirmButton");
        ASSERT_TRUE(confirm && confirm->isEnabled());
        confirm->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheets().isEmpty(); }, 10000));
        EXPECT_FALSE(ByteNames::existsRaw(image));
        EXPECT_TRUE(ByteNames::existsRaw(leftover + "/rc"));
        QList<QByteArray> trashed = ByteNames::entries(trashFiles);
        for (const QByteArray& before : trashedBefore)
            trashed.removeOne(before);
        ASSERT_EQ(trashed.size(), 1);
        EXPECT_EQ(ByteNames::readRaw(trashFiles + '/' + trashed.first()), "ELF");

        ByteNames::removeTree(trashFiles + '/' + trashed.first());
        ByteNames::removeTree(trashFiles + "/../info/" + trashed.first() + ".trashinfo");
        ByteNames::removeTree(leftover);
    }
    ByteNames::removeTree(folder);
}
