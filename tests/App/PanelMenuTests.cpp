#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Features/Compare/Views/CompareWindowController.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/ImageConversion/Views/ImageConvertSheet.h"
#include "Features/PanelMenu/Views/TagSwatchRow.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's registry: one application for everything, launches recorded.
class FakeCatalog : public ApplicationCatalog {
public:
    QList<ApplicationRecord> applicationsFor(const QUrl& url) const override
    {
        return url.isEmpty() ? QList<ApplicationRecord>()
                             : QList<ApplicationRecord>{{"viewer.desktop", "Viewer", "", true}};
    }
    QList<ApplicationRecord> allApplications() const override
    {
        return {{"viewer.desktop", "Viewer", "", false}, {"other.desktop", "Other", "", false}};
    }
    bool launch(const QString& id, const QList<QUrl>& urls) override
    {
        launches.append({id, urls});
        return true;
    }
    bool launchLauncher(const QUrl& launcher) override
    {
        launchers.append(launcher);
        return true;
    }

    QList<std::pair<QString, QList<QUrl>>> launches;
    QList<QUrl> launchers;
};

class PanelMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStartup::prepareServices();
        ApplicationCatalog::setShared(&catalog);
        AppRuntime::setTransferCenter(&center);
        dir = TestSupport::makeScratchDir();
        QString failure;
        store = AppStartup::openObjectStore(dir->filePath("Tessaplume.sqlite"), failure);
        ASSERT_TRUE(store) << failure.toStdString();
        defaults = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
        TestSupport::writeFile(dir->filePath("listing/alpha.txt"), "x");
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(dir->filePath("listing/gamma.png")));
        QDir().mkpath(dir->filePath("listing/Folder"));
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        showFolder(dir->filePath("listing"));
    }

    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        window.reset();
        ApplicationCatalog::setShared(nullptr);
        AppRuntime::setTransferCenter(nullptr);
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
                       && table();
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

    // Right-clicks the row of `name` in the table (the background for an empty name) and
    // returns the menu that opened.
    QMenu* rightClick(const QString& name = {})
    {
        FileTableView* view = table();
        QPoint point(40, view->viewport()->height() - 5);
        if (!name.isEmpty()) {
            const QUrl url = QUrl::fromLocalFile(QDir(model().currentURL().toLocalFile()).filePath(name));
            // The table takes a new listing on its next turn.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return model().item(url).has_value()
                           && view->model()->rowCount() == model().displayItems().size();
                },
                10000));
            const int row = int(model().displayItems().indexOf(*model().item(url)));
            point = view->visualRect(view->model()->index(row, 0)).center();
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QAction* entry(QMenu* menu, const QString& name)
    {
        if (!menu)
            return nullptr;
        for (QAction* action : menu->findChildren<QAction*>())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

    // Chooses an entry of a fresh menu on `row`; false when it is missing or disabled.
    bool choose(const QString& row, const QString& name)
    {
        QMenu* menu = rightClick(row);
        QAction* action = entry(menu, name);
        if (!action || !action->isEnabled()) {
            QStringList shown;
            for (QAction* each : menu ? menu->findChildren<QAction*>() : QList<QAction*>())
                shown << each->objectName();
            ADD_FAILURE() << (menu ? "entries: " : "no menu opened ")
                          << shown.join(u' ').toStdString();
            return false;
        }
        action->trigger();
        menu->close();
        return true;
    }

    QMessageBox* messageBox(const QString& name) const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box && box->isVisible() && box->objectName() == name)
                return box;
        return nullptr;
    }

    FakeCatalog catalog;
    TransferCenter center;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<WorkspaceStore> workspaces;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(PanelMenuTest, OpenWithLinksNewDocumentsAndTagsFromTheTablesMenu)
{
    const QUrl alpha = QUrl::fromLocalFile(dir->filePath("listing/alpha.txt"));
    ASSERT_TRUE(choose("alpha.txt", "viewer.desktop"));
    ASSERT_EQ(catalog.launches.size(), 1);
    EXPECT_EQ(catalog.launches.first(), std::make_pair(QStringLiteral("viewer.desktop"),
                                                       QList<QUrl>{alpha}));

    const auto entries = [&] { return QDir(dir->filePath("listing")).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System); };
    const qsizetype before = entries().size();
    ASSERT_TRUE(choose("alpha.txt", "filelist.menu.create_alias"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries().size() == before + 1; }, 10000));
    bool linked = false;
    for (const QFileInfo& info : entries())
        linked = linked || (info.isSymLink() && info.symLinkTarget() == alpha.toLocalFile());
    EXPECT_TRUE(linked);

    ASSERT_TRUE(choose({}, "filelist.menu.new_document"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries().size() == before + 2; }, 10000));

    // A dot of the tag row tags the item in both attributes.
    if (!TestSupport::supportsUserXattrs(dir->path()))
        return;
    QMenu* menu = rightClick("alpha.txt");
    auto* row = qobject_cast<QWidgetAction*>(entry(menu, "tagRow"));
    ASSERT_TRUE(row);
    auto* dots = qobject_cast<TagSwatchRow*>(row->defaultWidget());
    ASSERT_TRUE(dots);
    QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(28, dots->height() / 2));
    const QString xdg = QString::fromLatin1(XdgTagsAttribute::name);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ExtendedAttributes::find(alpha.toLocalFile(), xdg) == QByteArray("Red");
        },
        10000));
}

TEST_F(PanelMenuTest, ImagesOfTheShownFolderOfferConversion)
{
    ASSERT_TRUE(choose("gamma.png", "image_convert.menu.dialog"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (ImageConvertSheet* sheet : window->findChildren<ImageConvertSheet*>())
            if (sheet->isVisible())
                return true;
        return false;
    }));
    EXPECT_FALSE(entry(rightClick("alpha.txt"), "image_convert.menu.dialog"));
}

TEST_F(PanelMenuTest, TheTrashOffersPutBackDeleteAndEmpty)
{
    const QString alpha = dir->filePath("listing/alpha.txt");
    const FreedesktopTrash trash;
    const QString trashed = trash.trash(alpha);
    showFolder(trash.homeTrashPath() + QStringLiteral("/files"));

    // Moving a trashed item to the Trash asks to delete it for good instead.
    ASSERT_TRUE(choose(QFileInfo(trashed).fileName(), "filelist.menu.put_back"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(alpha); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(trashed));

    // An item back at the old place is never overwritten.
    const QString again = trash.trash(alpha);
    TestSupport::writeFile(alpha, "new");
    model().reload();
    ASSERT_TRUE(choose(QFileInfo(again).fileName(), "filelist.menu.put_back"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().errorMessage().has_value(); }, 10000));
    EXPECT_TRUE(QFileInfo::exists(again));
    model().confirmErrorMessage();

    model().moveToTrash({QUrl::fromLocalFile(again)});
    EXPECT_EQ(model().pendingDeleteImmediately(), QList<QUrl>{QUrl::fromLocalFile(again)});
    model().setPendingDeleteImmediately(std::nullopt);

    ASSERT_TRUE(choose({}, "filelist.menu.empty_trash"));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("emptyTrashConfirmation")); }));
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(again); }, 10000));
    EXPECT_TRUE(QDir(trash.homeTrashPath() + "/info").isEmpty(QDir::Files | QDir::Hidden));
}

TEST_F(PanelMenuTest, DeletingTrashedItemsForGoodLeavesNoRecordBehind)
{
    const FreedesktopTrash trash;
    const QString trashed = trash.trash(dir->filePath("listing/alpha.txt"));
    const std::optional<QString> record = trash.infoFileFor(trashed);
    ASSERT_TRUE(record && QFileInfo::exists(*record));
    showFolder(trash.homeTrashPath() + QStringLiteral("/files"));
    const QUrl item = QUrl::fromLocalFile(trashed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().item(item).has_value(); }, 10000));
    model().setSelectedItemIDs({item});

    // Edit > Delete Immediately, confirmed.
    QAction* deleteNow = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (action->objectName() == QStringLiteral("menu.delete_immediately"))
            deleteNow = action;
    ASSERT_TRUE(deleteNow && deleteNow->isEnabled());
    deleteNow->trigger();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (box = messageBox("deleteImmediatelyConfirmation")); }));
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(trashed); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(*record); }, 10000));

    // Emptying clears records whose item another program removed alone.
    trash.trash(dir->filePath("listing/gamma.png"));
    TestSupport::writeFile(trash.homeTrashPath() + "/info/orphan.trashinfo",
                           "[Trash Info]\nPath=/gone\n");
    model().reload();
    ASSERT_TRUE(choose({}, "filelist.menu.empty_trash"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("emptyTrashConfirmation")); }));
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QDir(trash.homeTrashPath() + "/info").isEmpty(QDir::Files | QDir::Hidden)
                   && QDir(trash.homeTrashPath() + "/files")
                          .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        },
        10000));
}

TEST_F(PanelMenuTest, LaunchersAskBeforeTheyRun)
{
    const QString launcher = dir->filePath("listing/tool.desktop");
    TestSupport::writeFile(launcher, "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\n");
    model().reload();
    ASSERT_TRUE(choose("tool.desktop", "filelist.menu.open"));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("launchConfirmation")); }));
    EXPECT_TRUE(catalog.launchers.isEmpty());
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::AcceptRole)
            button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.launchers.size() == 1; }));
    EXPECT_EQ(catalog.launchers.first(), QUrl::fromLocalFile(launcher));
    // A launcher outside the applications folders is a plain file to the uninstaller.
    EXPECT_FALSE(entry(rightClick("tool.desktop"), "filelist.menu.delete_application"));
}

TEST_F(PanelMenuTest, CompareToggleSidebarAndRevealFromTheMenuBar)
{
    const auto action = [&](const QString& name) -> QAction* {
        for (QAction* found : window->menuBar()->findChildren<QAction*>())
            if (found->objectName() == name)
                return found;
        return nullptr;
    };
    QAction* sidebar = action("shortcuts.toggle_sidebar");
    ASSERT_TRUE(sidebar);
    const bool shown = window->sidebarColumn()->isVisible();
    sidebar->trigger();
    EXPECT_NE(window->sidebarColumn()->isVisible(), shown);

    QAction* compare = action("menu.compare");
    ASSERT_TRUE(compare && compare->isEnabled());
    compare->trigger();
    ASSERT_TRUE(CompareWindowController::shared().window());
    CompareView* compareWindow = CompareWindowController::shared().window();
    EXPECT_TRUE(compareWindow->isVisible());

    // Reveal from the compare window shows the item selected in the active panel.
    showFolder(dir->filePath("listing/Folder"));
    NotificationCenter::defaultCenter().post(
        NotificationName::tessaplumeRevealInPanel,
        QVariant::fromValue(QList<QUrl>{QUrl::fromLocalFile(dir->filePath("listing/gamma.png"))}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return model().selectedItemIDs()
                   == QSet<QUrl>{QUrl::fromLocalFile(dir->filePath("listing/gamma.png"))};
        },
        10000));
    compareWindow->window()->close();
}
