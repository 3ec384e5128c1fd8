/*
 * Drives the context menus, the sidebar and the menu bar of a real main window and checks what
 * reaches the disk, the Trash, the clipboard and the application catalog. The fixture builds the
 * window on a scratch folder, with a fake catalog in place of the desktop's registry. Tests mostly
 * go through choose, which opens a menu, waits until its background lookups have filled it in and
 * triggers an entry; results arrive later, so they are polled for. Slow conditions are produced on
 * purpose by holding the catalog's gate, a thread pool or the transfer queue, and then letting go.
 * The catalog and the transfer center are shared through global pointers, so lookups must have
 * ended and the window must be gone before those are cleared.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/TransferJob.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/Localization.h"
#include "Features/Compare/Views/CompareWindowController.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/ImageConversion/Views/ImageConvertSheet.h"
#include "Features/PanelMenu/ViewModels/MenuContextReader.h"
#include "App/MainWindowURLActions.h"
#include "Common/UI/URLActionConfirmDialog.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Features/PanelMenu/Views/ApplicationChooserDialog.h"
#include "Features/PanelMenu/Views/TagSwatchRow.h"
#include "Features/RightSidebar/Views/MultiSelectionStatsView.h"
#include "Features/RightSidebar/Views/SelectionSummaryWindow.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Infrastructure/FileSystem/ArchiveService.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/OpenWith/GioApplicationCatalog.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"
#include "Support/ActionLookup.h"
#include "Support/ByteNames.h"
#include "Support/PoolHold.h"
#include "Support/TestSupport.h"
#include "Support/ThreadGate.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPromise>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <sys/mount.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

// Stands in for the desktop's registry: one application for everything, launches recorded.
// A held gate keeps lookups waiting, as a registry or a disk that does not answer would.
class FakeCatalog : public ApplicationCatalog {
public:
    // Answers by file name once the gate lets it through: an empty address gets no application, a
    // name listed in unopened gets Other with its last field false, anything else gets Viewer with
    // true. With alpha.txt in unopened, alpha.txt gives Other and gamma.png still gives Viewer.
    QList<ApplicationRecord> applicationsFor(const QUrl& url) const override
    {
        // Counted before the wait, so that TearDown also sees a lookup that is still stuck at the
        // gate.
        ++inFlight;
        {
            std::unique_lock<std::mutex> lock(gateLock);
            // The condition is checked again at each wake-up, so a spurious one does not let a
            // lookup through. The 20 second limit frees the thread even when nobody opens the
            // gate.
            gateOpened.wait_for(lock, std::chrono::seconds(20), [this] { return !gateHeld; });
            ++answered;
        }
        --inFlight;
        if (url.isEmpty())
            return {};
        if (unopened.contains(url.fileName()))
            return {{"other.desktop", "Other", "", false}};
        return {{"viewer.desktop", "Viewer", "", true}};
    }
    void holdGate()
    {
        const std::lock_guard<std::mutex> lock(gateLock);
        gateHeld = true;
    }
    void openGate()
    {
        {
            const std::lock_guard<std::mutex> lock(gateLock);
            gateHeld = false;
        }
        // Several lookups may be waiting, so all are woken. The lock is already released here, so
        // they do not wake only to block on it.
        gateOpened.notify_all();
    }
    // Counts lookups that have passed the gate, not those that have started: it stays 0 while the
    // gate holds them back.
    int lookupsAnswered() const
    {
        const std::lock_guard<std::mutex> lock(gateLock);
        return answered;
    }
    QList<ApplicationRecord> allApplications() const override { return installed; }
    bool launch(const QString& id, const QList<QUrl>& urls) override
    {
        // Nothing is started. The id and the files are kept in the order of the calls, for the
        // tests to compare.
        launches.append({id, urls});
        return true;
    }
    bool launchLauncher(const QUrl& launcher) override
    {
        launchers.append(launcher);
        return true;
    }
    bool setDefault(const QString& id, const QUrl& url) override
    {
        defaults.append({id, url});
        return true;
    }
    bool resetDefault(const QUrl&) override { return true; }
    // Records the address and returns whatever failure text a test has put in
    // folderHandlerFailure; by default there is none.
    std::optional<QString> openWithDefault(const QUrl& url) override
    {
        opened.append(url);
        return folderHandlerFailure;
    }
    std::optional<ApplicationRecord> defaultForScheme(const QString&) const override
    {
        return std::nullopt;
    }

    // Names of files no application is the default for.
    QStringList unopened;
    QList<ApplicationRecord> installed{{"viewer.desktop", "Viewer", "", false},
                                       {"other.desktop", "Other", "", false}};
    QList<std::pair<QString, QList<QUrl>>> launches;
    QList<QUrl> launchers;
    QList<std::pair<QString, QUrl>> defaults;
    QList<QUrl> opened;
    std::optional<QString> folderHandlerFailure;
    // Lookups are const, may run on other threads and change this count while TearDown polls it,
    // hence both mutable and atomic.
    mutable std::atomic<int> inFlight{0};

private:
    mutable std::mutex gateLock;
    mutable std::condition_variable gateOpened;
    bool gateHeld = false;
    mutable int answered = 0;
};

// Holds one window on a folder with alpha.txt, gamma.png and Folder, so a fresh listing has 3
// items; several tests count from that number.
class PanelMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStartup::prepareServices();
        // Installed before the window exists, so that any lookup the window starts meets the fake
        // and not the desktop's registry.
        ApplicationCatalog::setShared(&catalog);
        AppRuntime::setTransferCenter(&center);
        dir = TestSupport::makeScratchDir();
        QString failure;
        store = AppStartup::openObjectStore(dir->filePath("Tessaplume.sqlite"), failure);
        ASSERT_TRUE(store) << failure.toStdString();
        defaults = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
        TestSupport::writeFile(dir->filePath("listing/alpha.txt"), "x");
        // A real picture and not just a file with that ending, because one test converts it to
        // another format.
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
        // The order matters. The gate is opened first so that waiting lookups can end, then they
        // are waited for, because they use the catalog, a member of this fixture. The 30 seconds
        // exceed the 20 a lookup may spend at the gate. Only then does the window go, and after it
        // the global pointers.
        catalog.openGate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return catalog.inFlight == 0; }, 30000));
        window.reset();
        ApplicationCatalog::setShared(nullptr);
        AppRuntime::setTransferCenter(nullptr);
    }

    // Looks at the left panel whichever panel is active, since that is where showFolder navigates.
    FileListViewModel& model() const
    {
        return *qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
    }

    // A folder of `count` files shown in the left panel's table, which has the keyboard.
    QString showManyFiles(int count)
    {
        const QString folder = dir->filePath("many");
        // The numbers are padded to five digits, so sorting by name is also sorting by number:
        // item-00002.txt comes before item-00010.txt, and the first and last names are known in
        // advance.
        for (int i = 0; i < count; ++i)
            TestSupport::writeFile(
                QStringLiteral("%1/item-%2.txt").arg(folder).arg(i, 5, 10, QChar(u'0')));
        showFolder(folder);
        // GoogleTest's fatal assertions need a function that returns void, so this one only
        // records a failure; callers check HasFailure before they go on.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return table()->model()->rowCount() == count; }, 60000));
        table()->setFocus();
        return folder;
    }

    void showFolder(const QString& path)
    {
        window->coordinator().navigate(QUrl::fromLocalFile(path), PanelID::left);
        // Checking the address as well as the loading flag keeps the wait from ending on the
        // folder shown before, which is not loading either. The table has to be there too, because
        // callers use it right away.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return model().currentURL() == QUrl::fromLocalFile(path) && !model().isLoading()
                       && table();
            },
            10000));
    }

    // Returns the first table that is visible within the window, or null while there is none. It
    // is looked up at each use rather than kept, because navigation may change which view is
    // shown.
    FileTableView* table() const
    {
        for (FileTableView* view : window->findChildren<FileTableView*>())
            if (view->isVisibleTo(window.get()))
                return view;
        return nullptr;
    }

    // Right-clicks the row of `name` in the table (the background for an empty name) and
    // returns the menu that opened, once what the disk says has filled it in.
    QMenu* rightClick(const QString& name = {})
    {
        // The placeholder entry stands in the menu while lookups are running; once it is gone the
        // entries that depend on them can be found.
        QMenu* menu = rightClickAtOnce(name);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !entry(menu, QStringLiteral("filelist.menu.open_with.checking")); },
            20000));
        return menu;
    }

    // The menu as it opens, before the disk has answered.
    QMenu* rightClickAtOnce(const QString& name = {})
    {
        FileTableView* view = table();
        // Five pixels above the lower edge is blank background as long as the rows end above it,
        // which holds for the short listings that tests open this way.
        QPoint point(40, view->viewport()->height() - 5);
        if (!name.isEmpty()) {
            const QUrl url = QUrl::fromLocalFile(QDir(model().currentURL().toLocalFile()).filePath(name));
            // The table takes a new listing, and the selection that goes with it, on its next
            // turn: until then it may show the items listed before, even an item of the same name
            // (trashed again) still selected there while the model's selection left with it.
            const auto row = [&] {
                // The position in the displayed items doubles as the table row; -1 stands for an
                // item that is not listed, and the wait below treats it as not ready.
                const std::optional<FileItem> item = model().item(url);
                return item ? int(model().displayItems().indexOf(*item)) : -1;
            };
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // The test for a row comes first and protects the rest: when the item is not
                    // listed, the evaluation stops before model().item(url) is dereferenced.
                    return row() >= 0 && view->model()->rowCount() == model().displayItems().size()
                           && view->model()->index(row(), 0).data(Qt::DisplayRole).toString()
                                  == model().item(url)->displayName()
                           && view->selectionModel()->isRowSelected(row(), {})
                                  == model().selectedItemIDs().contains(url);
                },
                10000));
            // On the name's text, just after its icon: the rest of the cell is the folder's
            // blank.
            const QRect cell = view->visualRect(view->model()->index(row(), 0));
            point = {cell.left() + 30, cell.center().y()};
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view->viewport()->mapToGlobal(point));
        // sendEvent delivers directly, so the handler has finished when it returns and the menu it
        // opened is the active popup. The result is null when no menu opened.
        QApplication::sendEvent(view->viewport(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QAction* entry(QMenu* menu, const QString& name)
    {
        return TestSupport::childAction(menu, name);
    }

    // Chooses an entry of a fresh menu on `row`; false when it is missing or disabled.
    bool choose(const QString& row, const QString& name)
    {
        QMenu* menu = rightClick(row);
        QAction* action = entry(menu, name);
        if (!action || !action->isEnabled()) {
            // Puts the names of the entries that were there into the failure message, which tells
            // a missing entry from a disabled one.
            QStringList shown;
            for (QAction* each : menu ? menu->findChildren<QAction*>() : QList<QAction*>())
                shown << each->objectName();
            ADD_FAILURE() << (menu ? "entries: " : "no menu opened ")
                          << shown.join(u' ').toStdString();
            return false;
        }
        // Triggered before the menu closes, because the action is found inside the menu and may
        // not outlive it.
        action->trigger();
        menu->close();
        return true;
    }

    // Finds a box by object name, so translated titles do not matter. A closed box can linger
    // hidden until it is deleted, hence the visibility check. Null means not there yet, which lets
    // callers poll with it.
    QMessageBox* messageBox(const QString& name) const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box && box->isVisible() && box->objectName() == name)
                return box;
        return nullptr;
    }

    // Members are destroyed from the last to the first, so the window would go before the stores,
    // the center and the catalog even without the explicit reset in TearDown.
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

    // Reads the folder from disk at each call, so the waits below see new files. Starting with 3
    // entries, the link makes 4 and the new document 5.
    const auto entries = [&] { return QDir(dir->filePath("listing")).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System); };
    const qsizetype before = entries().size();
    ASSERT_TRUE(choose("alpha.txt", "filelist.menu.create_alias"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries().size() == before + 1; }, 10000));
    bool linked = false;
    // The link is recognised by its target and not by its name, so the test does not depend on
    // what the alias is called.
    for (const QFileInfo& info : entries())
        linked = linked || (info.isSymLink() && info.symLinkTarget() == alpha.toLocalFile());
    EXPECT_TRUE(linked);

    // The empty name opens the background's menu, where a new document belongs to the folder
    // rather than to an item.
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
    // The click at x = 28 and half the height lands on the dot whose tag is stored as Red, as the
    // check below confirms.
    QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(28, dots->height() / 2));
    const QString xdg = QString::fromLatin1(XdgTagsAttribute::name);
    // Reads the attribute from the file itself rather than asking the model, so it waits for the
    // tag to reach the disk. One tag alone is stored as exactly Red.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ExtendedAttributes::find(alpha.toLocalFile(), xdg) == QByteArray("Red");
        },
        10000));
}

// Open With › Other Application… opens only what a row shows: a filter that hides every row,
// the chosen one too, leaves nothing to open.
TEST_F(PanelMenuTest, TheApplicationChooserOpensOnlyAShownApplication)
{
    ASSERT_TRUE(choose("alpha.txt", "filelist.menu.open_with.other"));
    ApplicationChooserDialog* chooser = nullptr;
    // The dialog is found through the window on each round and its pointer is kept by the lambda,
    // so after the wait it can be used without another search.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        chooser = window->findChild<ApplicationChooserDialog*>(QStringLiteral("applicationChooser"));
        return chooser && chooser->isVisible();
    }));
    auto* list = chooser->findChild<QListWidget*>(QStringLiteral("applications"));
    auto* filter = chooser->findChild<QLineEdit*>();
    QPushButton* open = nullptr;
    for (QPushButton* button : chooser->findChildren<QPushButton*>())
        if (button->text() == L10n::text("filelist.menu.open_with.choose_prompt"))
            open = button;
    ASSERT_TRUE(list && filter && open);
    // Applications whose entries name no icon, or one the icon theme lacks, still show one.
    for (int row = 0; row < list->count(); ++row)
        EXPECT_FALSE(list->item(row)->icon().isNull()) << list->item(row)->text().toStdString();
    // Row 1 is Other. Selecting it first gives the filter a chosen row to hide, which is the case
    // this test is about.
    list->setCurrentRow(1);
    EXPECT_TRUE(open->isEnabled());
    QTest::keyClicks(filter, QStringLiteral("nothing like it"));
    EXPECT_FALSE(open->isEnabled());
    // Return in the filter field is a second way to confirm, and it must do as little as the
    // disabled button. Pending events are then processed, so that a launch queued by the key would
    // show before the list is checked.
    QTest::keyClick(filter, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(catalog.launches.isEmpty());

    filter->clear();
    // The text matches Other but not Viewer. Filtered rows are hidden, not removed, so Other keeps
    // index 1 although it is the only row shown.
    QTest::keyClicks(filter, QStringLiteral("oth"));
    list->setCurrentRow(1);
    ASSERT_TRUE(open->isEnabled());
    open->click();
    ASSERT_EQ(catalog.launches.size(), 1);
    EXPECT_EQ(catalog.launches.first().first, QStringLiteral("other.desktop"));
}

TEST_F(PanelMenuTest, ImagesOfTheShownFolderOfferConversion)
{
    ASSERT_TRUE(choose("gamma.png", "image_convert.menu.dialog"));
    // The sheet belongs to the window, so it is searched for among the window's children and not
    // among the top-level windows.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (ImageConvertSheet* sheet : window->findChildren<ImageConvertSheet*>())
            if (sheet->isVisible())
                return true;
        return false;
    }));
    EXPECT_FALSE(entry(rightClick("alpha.txt"), "image_convert.menu.dialog"));
}

TEST_F(PanelMenuTest, TheQuickConvertSubmenuConvertsInOneClick)
{
    QMenu* menu = rightClick("gamma.png");
    QAction* quick = entry(menu, "image_convert.menu.quick");
    ASSERT_TRUE(quick && quick->menu());
    // The formats every machine encodes, in display order; HEIC and WebP join where they can.
    QStringList formats;
    // The two optional formats are dropped before comparing, so the list is the same on machines
    // that can encode them and on those that cannot, while the order of the rest is still checked.
    for (const QAction* action : quick->menu()->actions())
        if (action->objectName() != "image_convert.format.heic"
            && action->objectName() != "image_convert.format.webp")
            formats << action->objectName();
    EXPECT_EQ(formats, QStringList({"image_convert.format.png", "image_convert.format.jpeg",
                                    "image_convert.format.pdf"}));
    // The lossy formats show a picture of their own.
    const auto look = [&](const char* format) {
        for (const QAction* action : quick->menu()->actions())
            if (action->objectName() == QLatin1String(format))
                return action->icon().pixmap(16, 16).toImage();
        return QImage();
    };
    // Checked first because two null images count as equal, and the comparison with PDF would then
    // pass without any picture. PNG and PDF share one picture, JPEG has a different one.
    EXPECT_FALSE(look("image_convert.format.png").isNull());
    EXPECT_EQ(look("image_convert.format.png"), look("image_convert.format.pdf"));
    EXPECT_NE(look("image_convert.format.png"), look("image_convert.format.jpeg"));
    menu->close();

    // Opens a fresh menu, since the one inspected above has been closed. No dialog is answered in
    // between: the converted file has to appear from this one choice.
    ASSERT_TRUE(choose("gamma.png", "image_convert.format.jpeg"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The pattern accepts both gamma.jpg and gamma.jpeg; exactly one such file may appear.
            return QDir(dir->filePath("listing"))
                       .entryList({"gamma.jp*g"}, QDir::Files)
                       .size()
                   == 1;
        },
        20000));
}

TEST_F(PanelMenuTest, ADenseArchiveSaysWhyItStoppedAndExpandsWhenTheUserGoesOn)
{
    // A large log of one repeated byte: it compresses far beyond what the ratio limit allows.
    const qint64 size = ArchiveService::kRatioFreeBytes + (8 << 20);
    {
        // The braces close the file, and so flush it, before it is compressed. The folder can be
        // made after this line because a QFile does not touch the disk until it is opened.
        QFile log(dir->filePath("logs/server.log"));
        QDir().mkpath(dir->filePath("logs"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'a');
        for (qint64 written = 0; written < size; written += block.size())
            log.write(block);
    }
    auto packed = ArchiveService::compress({QUrl::fromLocalFile(dir->filePath("logs/server.log"))},
                                           QUrl::fromLocalFile(dir->filePath("listing")));
    // Blocks until the archive is finished, which is fine for preparation. The archive takes the
    // name without its ending, so server.log gives server.zip.
    packed.waitForFinished();
    ASSERT_EQ(packed.result(), QUrl::fromLocalFile(dir->filePath("listing/server.zip")));
    // The archive was made behind the panel's back, so the listing is read again before a row of
    // that name is looked for.
    model().reload();
    ASSERT_TRUE(choose("server.zip", "filelist.menu.open"));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("denseArchiveConfirmation")); },
                                20000));
    EXPECT_TRUE(box->text().contains("times its size")) << box->text().toStdString();
    // While the question is open nothing may have been expanded, not even an empty folder.
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("listing/server")));
    QPushButton* expand = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == L10n::text("filelist.expand_dense.confirm"))
            expand = qobject_cast<QPushButton*>(button);
    ASSERT_TRUE(expand);
    expand->click();
    // The expanded file may exist before it is complete, so the wait is for its full size and not
    // merely for its presence.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(dir->filePath("listing/server/server.log")).size() == size; },
        30000));
    EXPECT_FALSE(model().errorMessage().has_value());
}

TEST_F(PanelMenuTest, ArchivesKeepEveryNameThroughTheMenus)
{
    // A backslash is part of a Linux name: compressed and expanded, it stays one file.
    TestSupport::writeFile(dir->filePath("listing/a\\b.txt"), "ab");
    model().reload();
    ASSERT_TRUE(choose("a\\b.txt", "filelist.menu.compress"));
    // The steps go from a\b.txt to a\b.zip to the folder a\b with a\b.txt inside. If the backslash
    // were taken for a separator, a folder named a would appear instead, which the last of these
    // checks rules out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(dir->filePath("listing/a\\b.zip")); }, 20000));
    model().reload();
    ASSERT_TRUE(choose("a\\b.zip", "filelist.menu.open"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(dir->filePath("listing/a\\b")); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(dir->filePath("listing/a\\b/a\\b.txt")); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("listing/a\\b/a")));

    // Two entries of one name both come out.
    {
        // Written with libarchive directly, because a folder cannot hold two files of one name and
        // so the panel's Compress could not produce such an archive.
        struct archive* zip = archive_write_new();
        archive_write_set_format_zip(zip);
        ASSERT_EQ(archive_write_open_filename(
                      zip, QFile::encodeName(dir->filePath("listing/twice.zip")).constData()),
                  ARCHIVE_OK);
        for (const char* contents : {"first", "second"}) {
            struct archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, "a.txt");
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, qstrlen(contents));
            archive_write_header(zip, entry);
            archive_write_data(zip, contents, qstrlen(contents));
            archive_entry_free(entry);
        }
        // Closing writes the zip's central directory, the index that readers rely on; freeing then
        // releases the writer.
        archive_write_close(zip);
        archive_write_free(zip);
    }
    model().reload();
    ASSERT_TRUE(choose("twice.zip", "filelist.menu.open"));
    // The second entry is renamed to a (2).txt instead of replacing the first. Reading a.txt shows
    // that the first entry kept both its name and its contents.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(dir->filePath("listing/twice/a (2).txt")); }, 20000));
    QFile first(dir->filePath("listing/twice/a.txt"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "first");
    EXPECT_FALSE(model().errorMessage().has_value());
}

TEST_F(PanelMenuTest, ArchiveFailuresSayTheirRealReason)
{
    // A tar named like a zip: the library's reason, not a system text borrowed for it.
    {
        // Closed without any entry, this leaves a valid but empty tar under a name that promises a
        // zip, so the name leads the app to expand it while the bytes do not fit.
        struct archive* tar = archive_write_new();
        archive_write_set_format_pax_restricted(tar);
        ASSERT_EQ(archive_write_open_filename(
                      tar, QFile::encodeName(dir->filePath("listing/old.zip")).constData()),
                  ARCHIVE_OK);
        archive_write_close(tar);
        archive_write_free(tar);
    }
    model().reload();
    ASSERT_TRUE(choose("old.zip", "filelist.menu.open"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().errorMessage().has_value(); }, 20000));
    EXPECT_TRUE(model().errorMessage()->contains("Unrecognized archive format"))
        << model().errorMessage()->toStdString();
    // On Linux libarchive marks a format error with the number EILSEQ, whose system text speaks of
    // a multibyte character. Finding that word would mean the number had been translated instead
    // of the library's message being shown.
    EXPECT_FALSE(model().errorMessage()->contains("multibyte"));
    // Dismissed here so that the later wait for an error cannot end on this old one.
    model().confirmErrorMessage();

    // A full disk: the archive and the system's reason, where the machine lets the test mount a
    // small file system of its own.
    const QString small = dir->filePath("small");
    QDir().mkpath(small);
    // Mounting usually needs privileges. Without them the rest is skipped; the checks on the tar
    // above have already been made by then.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(errno) << ")";
    // Runs on every way out, including a failed assertion. The window leaves the folder first, and
    // MNT_DETACH unmounts even while something still has it open, so that the scratch folder can
    // be removed afterwards.
    const auto unmount = qScopeGuard([&] {
        window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("listing")), PanelID::left);
        ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
    });
    {
        QFile noise(small + "/noise.bin");
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        // The bytes must not compress: 3 MiB of them in a 4 MiB file system leave about 1 MiB, too
        // little for an archive of nearly the same size. The product wraps at 32 bits, which is
        // defined for unsigned numbers, and the top byte is taken because it varies most. The
        // first step gives 1025555898, whose top byte is 61. The fixed seed repeats the same bytes
        // in every run.
        quint32 seed = 7;
        QByteArray bytes(3 << 20, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char((seed = seed * 1664525u + 1013904223u) >> 24);
        ASSERT_EQ(noise.write(bytes), bytes.size());
    }
    showFolder(small);
    ASSERT_TRUE(choose("noise.bin", "filelist.menu.compress"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().errorMessage().has_value(); }, 20000));
    EXPECT_TRUE(model().errorMessage()->contains(small + "/noise.zip: No space left on device"))
        << model().errorMessage()->toStdString();
    // The half-written archive has to be gone too: after the failure the folder holds just what it
    // held before.
    EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"noise.bin"});
    model().confirmErrorMessage();
}

TEST_F(PanelMenuTest, TheTrashOffersPutBackDeleteAndEmpty)
{
    const QString alpha = dir->filePath("listing/alpha.txt");
    const FreedesktopTrash trash;
    // The call returns the item's path inside the Trash, which may differ from its old name, so
    // the tests take the name for the menu from this path.
    const QString trashed = trash.trash(alpha);
    showFolder(trash.homeTrashPath() + QStringLiteral("/files"));

    // Moving a trashed item to the Trash asks to delete it for good instead.
    ASSERT_TRUE(choose(QFileInfo(trashed).fileName(), "filelist.menu.put_back"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(alpha); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(trashed));

    // An item back at the old place is never overwritten.
    const QString again = trash.trash(alpha);
    // Occupies the old place with a new file, so that the next Put Back meets a conflict. It has
    // to report an error and leave the trashed item where it is.
    TestSupport::writeFile(alpha, "new");
    // Put Back reloads the view itself: the listing it started before the item came back to the
    // Trash must not land after the menu opens.
    model().reload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !model().isLoading() && model().item(QUrl::fromLocalFile(again)); }, 10000));
    ASSERT_TRUE(choose(QFileInfo(again).fileName(), "filelist.menu.put_back"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().errorMessage().has_value(); }, 10000));
    EXPECT_TRUE(QFileInfo::exists(again));
    model().confirmErrorMessage();

    // The item is already in the Trash, so it is not moved; it becomes pending for deletion
    // instead. Withdrawing that on the next lines keeps the item there for the emptying below.
    model().moveToTrash({QUrl::fromLocalFile(again)});
    EXPECT_EQ(model().pendingDeleteImmediately(), QList<QUrl>{QUrl::fromLocalFile(again)});
    model().setPendingDeleteImmediately(std::nullopt);

    ASSERT_TRUE(choose({}, "filelist.menu.empty_trash"));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("emptyTrashConfirmation")); }));
    // The confirming button is found by its role, so the test does not depend on its label or its
    // position.
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(again); }, 20000));
    // Each record goes after its item: the emptying may still be between the two.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QDir(trash.homeTrashPath() + "/info").isEmpty(QDir::Files | QDir::Hidden); },
        20000));
}

TEST_F(PanelMenuTest, TheSidebarsTrashOpensShowsWhereItemsCameFromAndEmpties)
{
    // An account that never trashed anything has no Trash folder yet.
    const FreedesktopTrash trash;
    const QString items = trash.homeTrashPath() + QStringLiteral("/files");
    // Removes the whole Trash folder, then rebuilds the sidebar at once, so that the row is tested
    // in the state of an account without one.
    QDir(trash.homeTrashPath()).removeRecursively();
    window->sidebar()->rebuildNow();
    // The sidebar rebuilds its rows as the panels move, so the row is looked up each time.
    const auto trashRow = [&]() -> SidebarRow* {
        for (SidebarRow* candidate : window->sidebar()->findChildren<SidebarRow*>())
            if (candidate->objectName() == QLatin1String("location:trash"))
                return candidate;
        return nullptr;
    };
    SidebarRow* row = trashRow();
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return model().currentURL() == QUrl::fromLocalFile(items) && !model().isLoading()
                   && table();
        },
        10000));
    // Opening the Trash has to create its folder; otherwise the view would end in an error instead
    // of an empty listing.
    EXPECT_TRUE(QFileInfo(items).isDir());
    EXPECT_TRUE(model().displayItems().isEmpty());
    EXPECT_FALSE(model().errorMessage().has_value());

    // Each item says where it came from and when it went, in columns of the Trash's own.
    trash.trash(dir->filePath("listing/alpha.txt"));
    model().reload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The row and the column are waited for together, because the checks below read the
            // cell where the two meet.
            return table() && table()->model()->rowCount() == 1
                   && !table()->isColumnHidden(
                       FileTableModel::sectionOf(FileListColumn::originalLocation));
        },
        10000));
    const QAbstractItemModel& rows = *table()->model();
    const QString shownFolder =
        rows.index(0, FileTableModel::sectionOf(FileListColumn::originalLocation)).data().toString();
    // The scratch folder lies outside the test's home, so no "~" shortens it.
    EXPECT_EQ(shownFolder, dir->filePath("listing"));
    EXPECT_FALSE(table()->isColumnHidden(FileTableModel::sectionOf(FileListColumn::dateDeleted)));
    // A cell without a date shows the placeholder text, so anything else means that the deletion
    // date was read.
    EXPECT_NE(rows.index(0, FileTableModel::sectionOf(FileListColumn::dateDeleted)).data(),
              QVariant(L10n::text("--")));
    EXPECT_EQ(rows.headerData(FileTableModel::sectionOf(FileListColumn::originalLocation),
                              Qt::Horizontal),
              L10n::text("filelist.column.original_location"));

    // The sidebar's Trash empties it, after asking.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("filelist.menu.empty_trash"))
                action->trigger();
        menu->close();
    });
    row = trashRow();
    ASSERT_TRUE(row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(row, &event);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("emptyTrashConfirmation")); }));
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    // Waits for the disk and the table together: the folder has to be empty and the view has to
    // have noticed it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QDir(items).isEmpty() && table() && table()->model()->rowCount() == 0; },
        10000));
    EXPECT_TRUE(QDir(trash.homeTrashPath() + "/info").isEmpty(QDir::Files | QDir::Hidden));
}

TEST_F(PanelMenuTest, DeletingTrashedItemsForGoodLeavesNoRecordBehind)
{
    const FreedesktopTrash trash;
    const QString trashed = trash.trash(dir->filePath("listing/alpha.txt"));
    // Looked up while the item is still in the Trash. The path is kept because, after the
    // deletion, the record itself is what has to be missing.
    const std::optional<QString> record = trash.infoFileFor(trashed);
    ASSERT_TRUE(record && QFileInfo::exists(*record));
    showFolder(trash.homeTrashPath() + QStringLiteral("/files"));
    const QUrl item = QUrl::fromLocalFile(trashed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().item(item).has_value(); }, 10000));
    // The menu bar's command works on the selection, so the item is selected here, once the
    // listing is known to hold it.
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
    // The item and its record are separate files, so each has its own wait; the record may still
    // be there for a moment after the item has gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(trashed); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(*record); }, 10000));

    // Emptying clears records whose item another program removed alone.
    trash.trash(dir->filePath("listing/gamma.png"));
    // In a freedesktop.org Trash a record in info belongs to an item of the same name in files.
    // This one has no such item, so an emptying that only followed the items would leave it
    // behind.
    TestSupport::writeFile(trash.homeTrashPath() + "/info/orphan.trashinfo",
                           "[Trash Info]\nPath=/gone\n");
    model().reload();
    ASSERT_TRUE(choose({}, "filelist.menu.empty_trash"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("emptyTrashConfirmation")); }));
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    // Both halves have to end up empty: gamma.png with its record, and the record that had no
    // item.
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
    // A launcher whose name is not text is a launcher too, not a document to hand on unasked.
    for (const QByteArray& fileName : {QByteArray("tool.desktop"), QByteArray("tool\xE9.desktop")}) {
        SCOPED_TRACE(fileName.toStdString());
        // The records are cleared in each round, so that the count of 1 below belongs to this
        // launcher and not to the one before.
        catalog.launchers.clear();
        const QString name = ByteNames::text(fileName);
        const QString launcher = dir->filePath("listing/" + name);
        // The name carries markup, which must be shown as typed and not take effect. The command
        // line has quotes, an option and a placeholder, of which the question is to name only the
        // program: rsync-backup.
        ASSERT_TRUE(ByteNames::writeRaw(ByteNames::bytes(launcher),
                                        "[Desktop Entry]\nType=Application\nName=Backup <b>Tool</b>\n"
                                        "Exec=\"rsync-backup\" --all %f\n"));
        model().reload();
        ASSERT_TRUE(choose(name, "filelist.menu.open"));
        QMessageBox* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("launchConfirmation")); }));
        // Checked while the question is still open: nothing has run before the answer.
        EXPECT_TRUE(catalog.launchers.isEmpty());
        // The name it gives itself, the file and the program it really runs, as plain text.
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Run “Backup <b>Tool</b>”?"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_TRUE(box->text().contains(QStringLiteral("starts the program “rsync-backup”")))
            << box->text().toStdString();
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.launchers.size() == 1; }));
        EXPECT_EQ(catalog.launchers.first(), QUrl::fromLocalFile(launcher));
        // A launcher outside the applications folders is a plain file to the uninstaller.
        QMenu* menu = rightClick(name);
        EXPECT_FALSE(entry(menu, "filelist.menu.delete_application"));
        if (menu)
            menu->close();
    }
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
    // The state is read first and only its change is tested, so the test holds whether the sidebar
    // starts shown or hidden.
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
    // The compare window comes from a shared controller and not from the fixture, so the test
    // closes it itself.
    compareWindow->window()->close();
}

TEST_F(PanelMenuTest, TheMenuOpensWhileTheDiskIsStillAsked)
{
    // A lookup that does not answer (a registry or a mount that hangs) must not hold the menu.
    catalog.holdGate();
    // With everything selected, the right-click on alpha.txt opens the menu for several items and
    // not for one.
    model().selectAll();
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    // The timer fires only when the event loop turns, so the growing count shows that the main
    // thread is free.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    QMenu* menu = rightClickAtOnce("alpha.txt");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 10000));
    // The order of the checks is the proof: the menu exists and the loop has turned at least 3
    // times, yet no lookup has been answered. Copy is offered already, because it does not depend
    // on the catalog.
    EXPECT_EQ(catalog.lookupsAnswered(), 0) << "the menu waited for the lookup";
    EXPECT_TRUE(entry(menu, "filelist.menu.open_with.checking"));
    EXPECT_TRUE(entry(menu, "filelist.menu.copy"));

    catalog.openGate();
    // Once the gate is open, the placeholder gives way to the application that the fake catalog
    // names.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry(menu, "viewer.desktop") != nullptr; }, 20000));
    EXPECT_FALSE(entry(menu, "filelist.menu.open_with.checking"));
}

TEST_F(PanelMenuTest, ABigSelectionsMenuIsOnScreenWhileItsItemsAreRead)
{
    const int count = 1200;
    for (int i = 0; i < count; ++i)
        TestSupport::writeFile(
            dir->filePath(QStringLiteral("many/item-%1.txt").arg(i, 4, 10, QChar(u'0'))));
    showFolder(dir->filePath("many"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table()->model()->rowCount() == count; }, 20000));
    table()->setFocus();
    table()->selectAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().selectedItemIDs().size() == count; }, 20000));

    // Fills the pool that reads the menu's items, so that the reading cannot begin. The wait makes
    // sure every thread is taken; one left free could fill the menu before it is looked at.
    TestSupport::PoolHold busy(MenuContextReader::readingPool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.allHeld(); }, 30000));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    QMenu* menu = rightClickAtOnce(QStringLiteral("item-0500.txt"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 10000));
    // Nothing acts on items not read yet.
    QAction* copy = entry(menu, "filelist.menu.copy");
    ASSERT_TRUE(copy);
    // The entry is present but disabled until the items have been read, so that a quick click
    // cannot copy an incomplete selection.
    EXPECT_FALSE(copy->isEnabled());

    busy.release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on every round, because filling the menu may replace its entries and
            // the pointer from before may no longer be valid.
            QAction* now = entry(menu, "filelist.menu.copy");
            return now && now->isEnabled()
                   && !entry(menu, QStringLiteral("filelist.menu.open_with.checking"));
        },
        30000));
    entry(menu, "filelist.menu.copy")->trigger();
    menu->close();
    const std::optional<QList<QUrl>> copied = FilePasteboardService::shared().currentURLs();
    ASSERT_TRUE(copied);
    // All 1200 items have to be copied, not only those read first, and the list begins with the
    // first one in the listing.
    EXPECT_EQ(copied->size(), count);
    EXPECT_EQ(copied->first(), QUrl::fromLocalFile(dir->filePath("many/item-0000.txt")));
}

TEST_F(PanelMenuTest, TheBackgroundSelectsAllAndShowsHiddenFiles)
{
    TestSupport::writeFile(dir->filePath("listing/.secret"), "s");
    model().reload();
    ASSERT_TRUE(choose({}, "filelist.menu.select_all"));
    EXPECT_EQ(model().selectedItemIDs().size(), model().displayItems().size());
    // The 3 are alpha.txt, gamma.png and Folder. The hidden file was written before the reload and
    // is on the disk, yet it is neither listed nor selected.
    EXPECT_EQ(model().selectedItemIDs().size(), 3);

    // The entry shows whether hidden files are shown, and switches it.
    const QUrl secret = QUrl::fromLocalFile(dir->filePath("listing/.secret"));
    const auto hiddenEntry = [&]() -> QAction* {
        // Clearing the selection first makes the menu that of the empty background. Pending events
        // are processed so that the table follows the model before the click.
        model().setSelectedItemIDs({});
        QApplication::processEvents();
        return entry(rightClick(), "filelist.menu.toggle_hidden");
    };
    QAction* hidden = hiddenEntry();
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isChecked());
    hidden->trigger();
    // The file's presence in the listing shows that the switch took effect; the next menu then has
    // to show the entry checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().item(secret).has_value(); }, 10000));
    hidden = hiddenEntry();
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->isChecked());
}

TEST_F(PanelMenuTest, GetInfoOnManyItemsAsksAndOffersOneSummary)
{
    for (int i = 0; i < 12; ++i)
        TestSupport::writeFile(dir->filePath(QStringLiteral("listing/many-%1.txt").arg(i)), "m");
    model().reload();
    // The 12 new files and the 3 of the fixture make 15, the number that the question and the
    // summary are checked against.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().displayItems().size() == 15; }, 10000));
    // Counts the visible top-level windows of one type. The argument is a null pointer that only
    // carries the type, so it is never dereferenced.
    const auto shown = [](auto* type) {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<decltype(type)>(widget) && widget->isVisible();
        return count;
    };
    const auto answer = [&](const char* button) {
        // Waits for the question, checks that no window opened before it, then clicks the button
        // with the given object name. Both ways of asking go through here, so the menu bar and the
        // panel menu are held to the same wording.
        QMessageBox* box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("manyInfoWindowsQuestion")); }));
        EXPECT_EQ(shown((FilePropertiesWindow*)nullptr), 0) << "windows opened before asking";
        if (!box)
            return;
        // The summary is what Return chooses; the other choice says what it costs.
        ASSERT_TRUE(box->defaultButton());
        EXPECT_EQ(box->defaultButton()->objectName(), QStringLiteral("summary"));
        EXPECT_TRUE(box->informativeText().contains(QStringLiteral("15 windows")))
            << box->informativeText().toStdString();
        for (QAbstractButton* each : box->buttons())
            if (each->objectName() == QLatin1String(button))
                each->click();
    };

    // File > Get Info on a select-all asks, and the summary sums up every item in one window.
    model().selectAll();
    QAction* getInfo = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (action->objectName() == QStringLiteral("filelist.menu.properties"))
            getInfo = action;
    ASSERT_TRUE(getInfo && getInfo->isEnabled());
    getInfo->trigger();
    answer("summary");
    SelectionSummaryWindow* summary = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The pointer is set inside the condition, so when the wait succeeds it holds the visible
        // window that ended it.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if ((summary = qobject_cast<SelectionSummaryWindow*>(widget)) && widget->isVisible())
                return true;
        return false;
    }));
    EXPECT_TRUE(summary->statsView().itemsText().contains(QStringLiteral("15")));
    // Escape closes it, as it closes a properties window.
    const QPointer<SelectionSummaryWindow> summaryShown(summary);
    QTest::keyClick(summary, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !summaryShown || !summaryShown->isVisible(); }));
    if (summaryShown)
        summaryShown->close();

    // The panel menu asks too; cancelled, nothing opens.
    ASSERT_TRUE(choose("alpha.txt", "filelist.menu.properties"));
    answer("cancel");
    // Gives a window that was opened in spite of the cancelling a chance to appear before the
    // windows are counted.
    QApplication::processEvents();
    EXPECT_EQ(shown((SelectionSummaryWindow*)nullptr), 0);
    EXPECT_EQ(shown((FilePropertiesWindow*)nullptr), 0);

    // A few items open a window each without asking.
    const QUrl alpha = QUrl::fromLocalFile(dir->filePath("listing/alpha.txt"));
    const QUrl gamma = QUrl::fromLocalFile(dir->filePath("listing/gamma.png"));
    // Two items stay below the number at which the app asks, so a window for each has to open
    // without the question.
    model().setSelectedItemIDs({alpha, gamma});
    getInfo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return FilePropertiesWindowController::shared().window(alpha)
               && FilePropertiesWindowController::shared().window(gamma);
    }));
    EXPECT_FALSE(messageBox("manyInfoWindowsQuestion"));
    // The windows belong to a shared controller, so they are closed here rather than left open for
    // the next test.
    FilePropertiesWindowController::shared().window(alpha)->close();
    FilePropertiesWindowController::shared().window(gamma)->close();
}

// Delete Immediately of a select-all of thousands of items: the window answers a 1 ms
// timer while the deletions wait, then the rows leave while the items go, and all of them go.
TEST_F(PanelMenuTest, DeleteImmediatelyOfManyItemsTakesTheirRowsAsTheyGo)
{
    const int count = 3000;
    const QString folder = showManyFiles(count);
    // showManyFiles cannot stop the test itself, so it ends here if the listing did not arrive.
    ASSERT_FALSE(HasFailure());
    TestSupport::childAction(window->menuBar(), "menu.select_all")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().selectionCount() == count; }, 20000));

    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    const auto rows = [&] { return table()->model()->rowCount(); };

    // Takes every thread of the pool before the command is given, so that no deletion can start. A
    // free thread would let rows leave early and make the check of the full row count meaningless.
    auto hold = std::make_unique<TestSupport::PoolHold>(*BlockingWorkPool::instance());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold->allHeld(); }, 20000));
    QAction* deleteNow = TestSupport::childAction(window->menuBar(), "menu.delete_immediately");
    ASSERT_TRUE(deleteNow && deleteNow->isEnabled());
    deleteNow->trigger();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (box = messageBox("deleteImmediatelyConfirmation")); }));
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    // The job in the queue shows that the confirmation has been acted on. From here on the ticks
    // are counted against a fresh start, so earlier ones do not help.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !center.jobs().isEmpty(); }, 20000));
    const int before = ticks;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= before + 3; }, 20000));
    // All 3000 rows are still there while the deletions wait: a row must not leave before its item
    // does.
    EXPECT_EQ(rows(), count) << "rows left before their items went";

    hold->release();
    // The wait has to catch a count between 0 and 3000, which shows that rows go along with their
    // items and not all together at the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() > 0 && rows() < count; }, 60000));
    // Three things have to agree at the end: no rows, no job in the queue and no file in the
    // folder. The message prints all three, to show which one lagged.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rows() == 0 && center.jobs().isEmpty() && QDir(folder).isEmpty(); }, 120000))
        << rows() << " rows, " << center.jobs().size() << " jobs, "
        << QDir(folder).entryList(QDir::Files).size() << " files";
    EXPECT_EQ(model().selectionCount(), 0);
}

// Tens of thousands of items: a select-all from the menu bar, then Copy and Move to Trash from
// the panel menu. The listing empties at once and the window answers a 1 ms timer while the
// Trash job, held back at the queue, is pending.
TEST_F(PanelMenuTest, SelectAllCopyAndTrashOfManyItemsKeepTheWindowAnswering)
{
    const int count = 20000;
    const QString folder = showManyFiles(count);
    ASSERT_FALSE(HasFailure());

    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    // Waits for 3 further ticks and only then asks whether the work is still pending. In this
    // order a true result means that the ticks came while the work was waiting and not after it.
    const auto answersWhile = [&](const std::function<bool()>& pending) {
        const int before = ticks;
        return QTest::qWaitFor([&] { return ticks >= before + 3; }, 20000) && pending();
    };

    TestSupport::childAction(window->menuBar(), "menu.select_all")->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The model and the table keep their own selections, so both have to reach the full
            // count.
            const QModelIndexList rows = table()->selectionModel()->selectedRows();
            return model().selectionCount() == count && rows.size() == count;
        },
        20000));
    EXPECT_TRUE(model().selectsWholeListing());
    EXPECT_TRUE(TestSupport::childAction(window->menuBar(), "filelist.menu.move_to_trash")
                    ->isEnabled());

    // The clicked row is part of the selection, so the menu acts on all 20000 items. Numbered from
    // zero, they run from item-00000.txt to item-19999.txt, and the copied list keeps that order.
    ASSERT_TRUE(choose("item-00100.txt", "filelist.menu.copy"));
    const std::optional<QList<QUrl>> copied = FilePasteboardService::shared().currentURLs();
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->size(), count);
    EXPECT_EQ(copied->first(), QUrl::fromLocalFile(folder + "/item-00000.txt"));
    EXPECT_EQ(copied->last(), QUrl::fromLocalFile(folder + "/item-19999.txt"));

    // A job ahead of it holds the Trash job back.
    QPromise<void> blocker;
    blocker.start();
    center.enqueue(new TransferJob(FileTransferProgressKind::copy, "blocker",
                                   [future = blocker.future()](TransferJob&) { return future; }));
    ASSERT_TRUE(choose("item-00100.txt", "filelist.menu.move_to_trash"));
    // The rows leave as soon as the command is given, although the job has not started. The last
    // file is therefore still on the disk when it is checked next.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return table()->model()->rowCount() == 0; }, 20000));
    EXPECT_EQ(model().selectionCount(), 0);
    EXPECT_TRUE(answersWhile([&] { return QFileInfo::exists(folder + "/item-19999.txt"); }));

    // Cancelled while it waits, the job moves nothing and the items come back.
    ASSERT_EQ(center.jobs().size(), 2);
    center.cancel(center.jobs().last()->id());
    blocker.finish();
    // The rows were taken away in advance, so the cancelled job has to bring back all 20000.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return table()->model()->rowCount() == count; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, 30000));
}

// Return on a file that no application opens says so and offers Open With, whose chooser then
// opens it; nothing is handed to a desktop program that would fail without a word.
TEST_F(PanelMenuTest, ReturnOnAFileNoApplicationOpensOffersOpenWith)
{
    // Set before the key is pressed, because opening the file starts the lookup that reads this
    // list.
    catalog.unopened << QStringLiteral("alpha.txt");
    const QUrl alpha = QUrl::fromLocalFile(dir->filePath("listing/alpha.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().item(alpha).has_value(); }, 10000));
    model().setSelectedItemIDs({alpha});
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Return);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("noApplication")); }, 20000));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("No application opens “alpha.txt”"));
    // Both ways out are checked: no application was launched, and the file was not passed to the
    // desktop's default opener either.
    EXPECT_TRUE(catalog.launches.isEmpty());
    EXPECT_TRUE(catalog.opened.isEmpty());

    // The default button leads on to the application chooser, so pressing Return a second time
    // would get there too.
    box->defaultButton()->click();
    ApplicationChooserDialog* chooser = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            chooser = window->findChild<ApplicationChooserDialog*>("applicationChooser");
            return chooser && chooser->isVisible();
        },
        10000));
    auto* list = chooser->findChild<QListWidget*>();
    ASSERT_TRUE(list && list->count() > 0);
    // Any row will do here: what counts is that the chosen application receives the file the
    // question was about.
    list->setCurrentRow(0);
    chooser->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.launches.size() == 1; }, 10000));
    EXPECT_EQ(catalog.launches.first().second, QList<QUrl>{alpha});
}

// The file-manager helper's "Open in Tessaplume" on a file: once allowed, the app shows the
// file's folder and opens the file as Return does, so a file no application opens says so.
TEST_F(PanelMenuTest, AnOpenRequestForAFileOpensItAsReturnDoes)
{
    catalog.unopened << QStringLiteral("alpha.txt");
    // Starts in another folder, so that arriving in the file's own folder can be told from having
    // been there all along.
    showFolder(dir->filePath("listing/Folder"));
    const QString alpha = dir->filePath("listing/alpha.txt");
    // The path is percent-encoded, so a slash becomes %2F and no character of the path can be read
    // as part of the address's own syntax.
    URLActionHandler::shared().handle(QStringLiteral("tessaplume://open?paths=")
                                      + QString::fromUtf8(QUrl::toPercentEncoding(alpha)));
    // There is no wait: the request has to put its question up at once, and nothing is opened
    // before it is allowed.
    URLActionConfirmDialog* dialog = window->urlActions().dialog();
    ASSERT_TRUE(dialog);
    dialog->allowButton()->click();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = messageBox("noApplication")); }, 20000));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("No application opens “alpha.txt”"));
    EXPECT_EQ(window->coordinator().activeTab()->history().current,
              QUrl::fromLocalFile(dir->filePath("listing")));
    // Turns the offer down, so the box is closed without leading on to the chooser.
    box->reject();
}
