#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/UI/RenameTextField.h"
#include "Common/UI/WrappedTextView.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableColumnContent.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/FileTableHeaderView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/ImageConversion/ViewModels/ImageConvertViewModel.h"
#include "Features/ImageConversion/Views/ImageConvertSheet.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Support/ActionLookup.h"
#include "Support/ByteNames.h"
#include "Support/DragSimulation.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The desktop's registry and opener, standing in: what the window asks to open is recorded, not
// launched.
class RecordingCatalog : public ApplicationCatalog {
public:
    QList<ApplicationRecord> applicationsFor(const QUrl&) const override
    {
        return {{"viewer.desktop", "Viewer", "", true}};
    }
    QList<ApplicationRecord> allApplications() const override { return {}; }
    bool launch(const QString&, const QList<QUrl>& urls) override
    {
        opened += urls;
        return true;
    }
    bool launchLauncher(const QUrl&) override { return false; }
    bool setDefault(const QString&, const QUrl&) override { return false; }
    bool resetDefault(const QUrl&) override { return false; }
    std::optional<QString> openWithDefault(const QUrl& url) override
    {
        opened.append(url);
        return std::nullopt;
    }
    std::optional<ApplicationRecord> defaultForScheme(const QString&) const override
    {
        return std::nullopt;
    }

    QList<QUrl> opened;
};

// The names of the table through the real window: shown, opened, renamed, trashed and put back
// from the table's own menu, each checked by its bytes on disk.
class MainWindowByteNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStartup::prepareServices();
        ApplicationCatalog::setShared(&catalog);
        WorkspaceOpener::setHandler([this](const QUrl& url) {
            catalog.opened.append(url);
            return true;
        });
        AppRuntime::setTransferCenter(&center);
        dir = TestSupport::makeScratchDir();
        QString failure;
        store = AppStartup::openObjectStore(dir->filePath("Tessaplume.sqlite"), failure);
        ASSERT_TRUE(store) << failure.toStdString();
        defaults = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        FilePropertiesWindowController::shared().setDefaults(defaults.get());
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
        folder = ByteNames::bytes(dir->path()) + "/listing";
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
    }

    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        window.reset();
        FilePropertiesWindowController::shared().setDefaults(nullptr);
        WorkspaceOpener::setHandler({});
        ApplicationCatalog::setShared(nullptr);
        AppRuntime::setTransferCenter(nullptr);
        ByteNames::removeTree(folder);
    }

    FileListViewModel& model() const
    {
        return *qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
    }

    FileTableView* table() const
    {
        for (FileTableView* view : window->findChildren<FileTableView*>())
            if (view->isVisibleTo(window.get()))
                return view;
        return nullptr;
    }

    // Shows the folder at `path` in the left panel, listed afresh after the test changed it
    // behind the window's back, and waits until the table holds its `items` rows.
    void show(const QByteArray& path, int items)
    {
        const QUrl url = QUrl::fromLocalFile(ByteNames::text(path));
        // A folder shown already would keep its listing until its watcher reported the change.
        QFuture<void> listed = QtFuture::makeReadyFuture();
        if (model().currentURL() == url)
            listed = model().reload();
        else
            window->coordinator().navigate(url, PanelID::left);
        const auto urls = [](const QList<FileItem>& listing) {
            QList<QUrl> found;
            for (const FileItem& item : listing)
                found << item.url();
            return found;
        };
        // The table takes the listing on a later turn: until then it may show the folder shown
        // before, even with as many rows.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return listed.isFinished() && model().currentURL() == url && !model().isLoading()
                       && table() && model().displayItems().size() == items
                       && urls(table()->tableModel().items()) == urls(model().displayItems());
            },
            20000));
    }

    // The table's row of the item whose name is `bytes`; -1 when it shows none.
    int rowOf(const QByteArray& bytes) const
    {
        const QList<FileItem> items = model().displayItems();
        for (qsizetype row = 0; row < items.size(); ++row)
            if (ByteNames::bytes(items.at(row).name) == bytes)
                return int(row);
        return -1;
    }

    // Chooses `entry` of the menu of the row named `bytes`, opened by a right click on it.
    void choose(const QByteArray& bytes, const char* entry)
    {
        const int row = rowOf(bytes);
        ASSERT_GE(row, 0);
        FileTableView* view = table();
        // The table takes a new listing on its next turn: until then its row may show the item
        // listed there before, of the same row count.
        // The same goes for the selection it shows, which a right-click on a row shown selected
        // keeps: the menu acts on the selection the model holds.
        const QString shown = model().displayItems().at(row).displayName();
        const auto inStep = [&] {
            if (view->model()->index(row, 0).data(Qt::DisplayRole).toString() != shown)
                return false;
            const QList<FileItem> listed = model().displayItems();
            QSet<QUrl> held;
            for (const FileItem& item : listed)
                if (model().isSelected(item))
                    held << item.url();
            QSet<QUrl> selectedRows;
            for (const QModelIndex& index : view->selectionModel()->selectedRows())
                selectedRows << listed.value(index.row()).url();
            return held == selectedRows;
        };
        ASSERT_TRUE(QTest::qWaitFor(inStep, 20000));
        // On the name's text, just after its icon: the rest of the cell is the folder's blank.
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        ASSERT_NO_FATAL_FAILURE(chooseAt({cell.left() + 30, cell.center().y()}, entry));
    }

    // Chooses `entry` of the folder's own menu, opened by a right click below its rows.
    void chooseInFolder(const char* entry)
    {
        const QRect area = table()->viewport()->rect();
        ASSERT_NO_FATAL_FAILURE(chooseAt({area.left() + 20, area.bottom() - 20}, entry));
    }

    void chooseAt(const QPoint& point, const char* entry)
    {
        FileTableView* view = table();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QAction* action = nullptr;
        const bool found = QTest::qWaitFor(
            [&] {
                action = TestSupport::childAction(menu, QString::fromLatin1(entry));
                return action && action->isEnabled();
            },
            20000);
        QStringList shown;
        for (QAction* each : menu->findChildren<QAction*>())
            shown << each->objectName() + (each->isEnabled() ? QString() : QStringLiteral("(off)"));
        ASSERT_TRUE(found) << entry << " among " << shown.join(u' ').toStdString();
        action->trigger();
        menu->close();
    }

    RecordingCatalog catalog;
    TransferCenter center;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<WorkspaceStore> workspaces;
    std::unique_ptr<MainWindow> window;
    QByteArray folder;
};

} // namespace

TEST_F(MainWindowByteNamesTest, EveryNameIsShownOpenedRenamedTrashedAndPutBackByItsBytes)
{
    const QByteArray trashFiles = ByteNames::bytes(FreedesktopTrash().homeTrashPath()) + "/files";
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray file = folder + '/' + name.bytes;
        const QByteArray subfolder = folder + "/d " + name.bytes.left(250);
        ASSERT_TRUE(ByteNames::writeRaw(file, "file"));
        ASSERT_EQ(::mkdir(subfolder.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(subfolder + "/inside", "x"));
        show(folder, 2);

        // Listed with its size and kind, shown readably, a name that is not text said so.
        const int row = rowOf(name.bytes);
        ASSERT_GE(row, 0);
        const FileItem item = model().displayItems().at(row);
        EXPECT_EQ(item.size, 4);
        EXPECT_TRUE(item.contentType.has_value());
        const QAbstractItemModel* cells = table()->model();
        EXPECT_EQ(cells->index(row, 0).data(Qt::DisplayRole).toString(), item.displayName());
        const bool text = QString::fromUtf8(name.bytes).toUtf8() == name.bytes;
        EXPECT_EQ(cells->index(row, 0).data(Qt::ToolTipRole).toString().contains("UTF-8"), !text);

        // Open: the folder lists its child, the file goes to its application by its bytes.
        choose(subfolder.mid(folder.size() + 1), "filelist.menu.open");
        show(subfolder, 1);
        show(folder, 2);
        choose(name.bytes, "filelist.menu.open");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !catalog.opened.isEmpty(); }, 20000));
        EXPECT_EQ(ByteNames::bytes(catalog.opened.takeLast().toLocalFile()), file);

        // Rename offers the name as shown and writes what is typed.
        choose(name.bytes, "filelist.menu.rename");
        ASSERT_TRUE(QTest::qWaitFor([&] { return model().renamingItemID().has_value(); }, 10000));
        EXPECT_EQ(model().renameDraft(), item.displayName());
        model().setRenameDraft(QString::fromUtf8("renamed \xC3\xA9"));
        model().commitRename();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ByteNames::existsRaw(folder + "/renamed \xC3\xA9"); }, 10000));
        EXPECT_FALSE(ByteNames::existsRaw(file));
        // The name goes back behind the app's back once the app has taken the rename in.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rowOf("renamed \xC3\xA9") >= 0 && !model().renamingItemID(); }, 20000));
        ASSERT_EQ(::rename((folder + "/renamed \xC3\xA9").constData(), file.constData()), 0);
        show(folder, 2);

        // Move to Trash and Put Back, from the table's menus.
        choose(name.bytes, "filelist.menu.move_to_trash");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ByteNames::existsRaw(file); }, 20000));
        const QList<QByteArray> trashed = ByteNames::entries(trashFiles);
        ASSERT_EQ(trashed.size(), 1);
        show(trashFiles, 1);
        EXPECT_EQ(model().displayItems().first().trashOriginalPath(), ByteNames::text(file));
        choose(trashed.first(), "filelist.menu.put_back");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ByteNames::existsRaw(file); }, 20000));
        EXPECT_EQ(ByteNames::readRaw(file), "file");
        EXPECT_TRUE(ByteNames::entries(trashFiles).isEmpty());

        ByteNames::removeTree(file);
        ByteNames::removeTree(subfolder);
    }
}

// A Trash item that another program (GLib, so GNOME Files) trashed, its record written as GLib
// writes it, shows where it came from and when, and goes back there.
// Copy gives other programs each name's real bytes, percent-encoded, in both lists they read; what
// another program copies or drops so comes in as those bytes, a name spelling U+EF80 included.
TEST_F(MainWindowByteNamesTest, CopiesAndDropsCrossTheWindowByTheNamesBytes)
{
    const QByteArray into = folder + "/into";
    ASSERT_EQ(::mkdir(into.constData(), 0755), 0);
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray file = folder + '/' + name.bytes;
        ASSERT_TRUE(ByteNames::writeRaw(file, "file"));
        show(folder, 2);
        choose(name.bytes, "filelist.menu.copy");
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(copied);
        const QByteArray uriList = copied->data(QStringLiteral("text/uri-list"));
        const QByteArray gnome = copied->data(QStringLiteral("x-special/gnome-copied-files"));
        const QByteArray uri = uriList.trimmed();
        const auto isAscii = [](const QByteArray& bytes) {
            return std::all_of(bytes.begin(), bytes.end(),
                               [](char c) { return c > ' ' && c < 0x7F; });
        };
        EXPECT_TRUE(isAscii(uri)) << uri.constData();
        EXPECT_EQ(QByteArray::fromPercentEncoding(uri), "file://" + file);
        EXPECT_EQ(gnome, "copy\n" + uri);

        // Another program's copy of it, pasted into another folder.
        auto* other = new QMimeData;
        other->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uri);
        other->setData(QStringLiteral("text/uri-list"), uri + "\r\n");
        QGuiApplication::clipboard()->setMimeData(other);
        show(into, 0);
        chooseInFolder("filelist.menu.paste");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ByteNames::readRaw(into + '/' + name.bytes) == "file"; }, 20000));
        EXPECT_EQ(ByteNames::entries(into).size(), 1);
        ByteNames::removeTree(into + '/' + name.bytes);

        // Another program's drop of it.
        show(into, 0);
        auto* dropped = new QMimeData;
        dropped->setData(QStringLiteral("text/uri-list"), uri + "\r\n");
        QWidget* area = table()->viewport();
        EXPECT_TRUE(DragSimulation::fromOtherProgram(area, {area->width() / 2, area->height() - 5},
                                                     dropped, Qt::CopyAction)
                        .dropped);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ByteNames::readRaw(into + '/' + name.bytes) == "file"; }, 20000));
        EXPECT_EQ(ByteNames::entries(into).size(), 1);
        EXPECT_EQ(ByteNames::readRaw(file), "file");
        ByteNames::removeTree(into + '/' + name.bytes);
        ByteNames::removeTree(file);
    }
}

// Tabs and deck bookmarks of folders of every name come back after a restart and open those
// folders.
TEST_F(MainWindowByteNamesTest, TabsAndBookmarksOfAnyNameComeBackAfterARestart)
{
    QList<QUrl> folders;
    for (const ByteNames::Name& name : ByteNames::table()) {
        const QByteArray path = folder + '/' + name.bytes;
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << name.label;
        folders << QUrl::fromLocalFile(ByteNames::text(path));
        window->coordinator().newTab(folders.last(), PanelID::right);
    }
    window->deck().addURLs(folders, nullptr);
    window->prepareForQuit();
    window.reset();
    workspaces->waitForWrites();
    workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, *defaults});
    window->show();

    QList<QUrl> tabs;
    for (const auto& tab : window->coordinator().tabs(PanelID::right))
        tabs << tab->history().current;
    QList<QUrl> bookmarked;
    NavigationCoordinator& coordinator = window->coordinator();
    coordinator.setActivePanel(PanelID::left);
    for (const BookmarkNode& node : window->deck().repository().rootNodes()) {
        if (BookmarkItem* item = node.asItem()) {
            window->deck().openInActivePanel(*item);
            bookmarked << coordinator.activeURL();
        }
    }
    for (qsizetype i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(ByteNames::table().at(i).label);
        EXPECT_TRUE(tabs.contains(folders.at(i)));
        EXPECT_TRUE(bookmarked.contains(folders.at(i)));
    }
}

TEST_F(MainWindowByteNamesTest, AnItemTrashedByAnotherProgramIsListedAndPutBack)
{
    const QString home = FreedesktopTrash().homeTrashPath();
    const QByteArray trash = ByteNames::bytes(home);
    ASSERT_TRUE(QDir().mkpath(home + "/files") && QDir().mkpath(home + "/info"));
    const QByteArray original = folder + "/caf\xE9";
    ASSERT_TRUE(ByteNames::writeRaw(trash + "/files/caf\xE9", "trashed"));
    ASSERT_TRUE(ByteNames::writeRaw(trash + "/info/caf\xE9.trashinfo",
                                    "[Trash Info]\nPath=" + original.toPercentEncoding("/")
                                        + "\nDeletionDate=2026-03-01T10:20:30\n"));
    show(trash + "/files", 1);
    const FileItem item = model().displayItems().first();
    EXPECT_EQ(item.trashOriginalPath(), ByteNames::text(original));
    EXPECT_EQ(item.trashDeletionDate(), QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(item.size, 7);
    EXPECT_EQ(item.displayName(), "caf\\xE9");

    choose("caf\xE9", "filelist.menu.put_back");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ByteNames::existsRaw(original); }, 20000));
    EXPECT_EQ(ByteNames::readRaw(original), "trashed");
    // The record goes once the item is back.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !ByteNames::existsRaw(trash + "/info/caf\xE9.trashinfo"); }, 20000));
}

// A symbolic link whose name, or whose target's name, is not text opens what it leads to: the
// folder lists its child.
TEST_F(MainWindowByteNamesTest, ALinkToAFolderOpensTheFolderWhateverTheNames)
{
    struct Case {
        const char* label;
        QByteArray link;
        QByteArray target;
    };
    const Case cases[] = {
        {"the link's name", "link caf\xE9", "target"},
        {"the target's name", "link", "target caf\xE9"},
        {"both names", "\x80link", "\x80target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray target = folder + '/' + c.target;
        ASSERT_EQ(::mkdir(target.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(target + "/inside", "x"));
        ASSERT_EQ(::symlink(c.target.constData(), (folder + '/' + c.link).constData()), 0);
        show(folder, 2);

        choose(c.link, "filelist.menu.open");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return ByteNames::bytes(model().currentURL().toLocalFile()).endsWith(c.target)
                       && !model().isLoading() && model().displayItems().size() == 1
                       && model().displayItems().first().name == "inside";
            },
            20000));
        EXPECT_TRUE(catalog.opened.isEmpty());
        catalog.opened.clear();

        ByteNames::removeTree(folder + '/' + c.link);
        ByteNames::removeTree(target);
    }
}

// The Name column is fitted to the name as its cell shows it: each byte that is not text takes
// four characters there.
TEST_F(MainWindowByteNamesTest, TheNameColumnFitsTheNameAsShown)
{
    const QByteArray names[] = {QByteArray(16, '\xE9') + ".txt", QByteArray(16, '\x80'),
                                "a\\b " + QByteArray(12, '\xFF')};
    for (const QByteArray& bytes : names) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + bytes, "x"));
        show(folder, 1);
        const QString shown = model().displayItems().first().displayName();
        const double needed = QFontMetricsF(table()->cellFont()).horizontalAdvance(shown);
        const int section = FileTableModel::sectionOf(FileListColumn::name);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return table()->headerView().sectionSize(section) >= needed; }, 10000))
            << table()->headerView().sectionSize(section) << " < " << needed;
        ByteNames::removeTree(folder + '/' + bytes);
    }
}

// A double click anywhere on a name as its cell paints it opens the item: the escaped part of a
// name that is not text is the name's, not the row's blank area.
TEST_F(MainWindowByteNamesTest, ADoubleClickOnTheEndOfAnEscapedNameOpensTheItem)
{
    const QByteArray file = QByteArray(16, '\xE9') + ".txt";
    const QByteArray subfolder = "d " + QByteArray(16, '\x80');
    ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + file, "x"));
    ASSERT_EQ(::mkdir((folder + '/' + subfolder).constData(), 0755), 0);
    for (const QByteArray& name : {file, subfolder}) {
        SCOPED_TRACE(name.toHex().toStdString());
        show(folder, 2);
        const int row = rowOf(name);
        ASSERT_GE(row, 0);
        FileTableView* view = table();
        const QString shown = model().displayItems().at(row).displayName();
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        // The name's text starts after its icon; the point is near the end of what is painted.
        const double end = QFontMetricsF(view->cellFont()).horizontalAdvance(shown);
        ASSERT_GT(cell.width(), 24 + end);
        const QPoint point(cell.left() + 24 + int(end) - 6, cell.center().y());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
        if (name == file) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !catalog.opened.isEmpty(); }, 20000));
            EXPECT_EQ(ByteNames::bytes(catalog.opened.takeLast().toLocalFile()),
                      folder + '/' + file);
        } else {
            show(folder + '/' + subfolder, 0);
        }
    }
}

// A copy into a folder whose name is not text clears the temporaries an interrupted copy left
// there, as it does anywhere else.
TEST_F(MainWindowByteNamesTest, ACopyIntoAFolderWhateverItsNameSweepsItsLeftovers)
{
    ASSERT_TRUE(ByteNames::writeRaw(folder + "/a.txt", "copied"));
    for (const QByteArray& name : {QByteArray("caf\xE9"), QByteArray("\x80x")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray target = folder + '/' + name;
        const QByteArray leftover = target + "/.0F3C2A6E-1B2D-4C5E-8F90-A1B2C3D4E5F6.tptmp";
        ASSERT_EQ(::mkdir(target.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(leftover, "half"));
        show(folder, 2);

        choose("a.txt", "filelist.menu.copy");
        choose(name, "filelist.menu.open");
        show(target, 0);
        chooseInFolder("filelist.menu.paste");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return ByteNames::readRaw(target + "/a.txt") == "copied" && center.jobs().isEmpty();
            },
            20000));
        EXPECT_FALSE(ByteNames::existsRaw(leftover));

        show(folder, 2);
        ByteNames::removeTree(target);
    }
}

// Get Info shows the item's name and path as a person reads them, a name that is not text with
// its bytes escaped.
TEST_F(MainWindowByteNamesTest, GetInfoShowsTheNameAndPathAsShownInTheList)
{
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray file = folder + '/' + name.bytes;
        ASSERT_TRUE(ByteNames::writeRaw(file, "file"));
        show(folder, 1);

        // Get Info of the File menu, for the selected item.
        const QUrl url = QUrl::fromLocalFile(ByteNames::text(file));
        model().setSelectedItemIDs({url});
        QAction* getInfo = nullptr;
        for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
            if (action->text().remove(u'&') == L10n::text("filelist.menu.properties"))
                getInfo = action;
        }
        ASSERT_TRUE(getInfo);
        getInfo->trigger();
        QPointer<FilePropertiesWindow> info;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                info = FilePropertiesWindowController::shared().window(url);
                return info && info->loader()->attributes().has_value();
            },
            10000))
            << ByteNames::bytes(url.toLocalFile()).toStdString();
        const QString shownName = model().displayItems().first().displayName();
        EXPECT_TRUE(info->windowTitle().contains(shownName)) << info->windowTitle().toStdString();
        QStringList texts;
        for (const QLabel* label : info->findChildren<QLabel*>())
            texts << label->text();
        for (const WrappedTextView* value : info->findChildren<WrappedTextView*>())
            texts << value->text();
        EXPECT_TRUE(texts.contains(shownName));
        EXPECT_TRUE(texts.contains(FileNameBytes::displayed(ByteNames::text(file))))
            << texts.join(" | ").toStdString();
        info->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !info; }, 10000));
        ByteNames::removeTree(file);
    }
}

// A picture converts whatever its name, from the Quick Convert menu, beside itself under the same
// name; the conversion sheet reads it as the picture it is and previews it.
TEST_F(MainWindowByteNamesTest, APictureConvertsWhateverItsName)
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray stem = name.bytes.left(240);
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + stem + ".png", png));
        show(folder, 1);

        choose(stem + ".png", "image_convert.menu.dialog");
        ImageConvertSheet* sheet = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (ImageConvertSheet* shown : window->findChildren<ImageConvertSheet*>())
                    if (shown->isVisible())
                        sheet = shown;
                return sheet && sheet->viewModel().sourceInfo()
                       && !sheet->viewModel().previewImage().isNull();
            },
            20000));
        EXPECT_EQ(sheet->viewModel().sourceInfo()->pixelWidth, 30);
        sheet->reject();

        choose(stem + ".png", "image_convert.format.jpeg");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return ByteNames::existsRaw(folder + '/' + stem + ".jpg")
                       && center.jobs().isEmpty();
            },
            20000));
        EXPECT_EQ(QImage::fromData(ByteNames::readRaw(folder + '/' + stem + ".jpg")).size(),
                  QSize(30, 20));
        EXPECT_EQ(ByteNames::entries(folder).size(), 2);
        ByteNames::removeTree(folder + '/' + stem + ".png");
        ByteNames::removeTree(folder + '/' + stem + ".jpg");
    }
}

// Typed into the real rename field, a letter added before the name keeps every byte of the name
// behind it; a name typed afresh, characters of U+EF80..U+EFFF included, is written as its UTF-8.
TEST_F(MainWindowByteNamesTest, TheRenameFieldKeepsWhatTheUserLeftAndWritesWhatWasTyped)
{
    const auto renameTo = [&](const QByteArray& from, const std::function<void(QLineEdit&)>& edit) {
        // Rename of the File menu, for the selected item.
        model().setSelectedItemIDs({QUrl::fromLocalFile(ByteNames::text(folder + '/' + from))});
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QAction* rename = TestSupport::childAction(window->menuBar(), "filelist.menu.rename");
        ASSERT_TRUE(rename);
        // The command follows the selection on a later turn.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rename->isEnabled(); }, 10000));
        rename->trigger();
        RenameTextField* field = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Return reaches the field, not the window's Open, once the field has the focus.
                field = nullptr;
                for (auto* shown : table()->findChildren<RenameTextField*>())
                    if (shown->isVisible())
                        field = shown;
                return field && field->hasFocus();
            },
            10000));
        EXPECT_EQ(field->text(), FileNameBytes::displayed(ByteNames::text(from)));
        edit(*field);
        QTest::keyClick(field, Qt::Key_Return);
    };
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray stem = name.bytes.left(250);
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + stem, "file"));
        show(folder, 1);
        renameTo(stem, [](QLineEdit& field) {
            QTest::keyClick(&field, Qt::Key_Home);
            QTest::keyClicks(&field, QStringLiteral("x"));
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ByteNames::readRaw(folder + "/x" + stem) == "file"; }, 10000))
            << ByteNames::entries(folder).value(0).toHex().toStdString() << " "
            << ByteNames::entries(folder).value(0).toHex().toStdString();
        EXPECT_EQ(ByteNames::entries(folder).size(), 1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rowOf("x" + stem) >= 0 && !model().renamingItemID(); }, 20000));
        ByteNames::removeTree(folder + "/x" + stem);
    }

    ASSERT_TRUE(ByteNames::writeRaw(folder + "/old", "file"));
    show(folder, 1);
    renameTo("old", [](QLineEdit& field) {
        field.selectAll();
        QTest::keyClicks(&field, QStringLiteral("new "));
        // A character that no key makes comes from the input method.
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf8("\xEE\xBE\x80"));
        QApplication::sendEvent(&field, &composed);
        QTest::keyClicks(&field, QStringLiteral(" \\xE9"));
    });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ByteNames::readRaw(folder + "/new \xEE\xBE\x80 \\xE9") == "file"; }, 10000));
}

// A name holding the byte 0xE9 and the name that spells "\xE9" as text are two names, and look
// like two.
TEST_F(MainWindowByteNamesTest, TwoNamesNeverLookAlike)
{
    const QByteArray names[] = {"caf\xE9.txt", "caf\\xE9.txt", "caf\\\\xE9.txt", "\xEE\xBE\x80.txt",
                                "\x80.txt"};
    for (const QByteArray& name : names)
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + name, "x"));
    show(folder, int(std::size(names)));
    QSet<QString> shown;
    for (int row = 0; row < table()->model()->rowCount(); ++row)
        shown << table()->model()->index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_EQ(shown.size(), qsizetype(std::size(names)));
    EXPECT_TRUE(shown.contains("caf\\xE9.txt"));
    EXPECT_TRUE(shown.contains("caf\\\\xE9.txt"));
    EXPECT_TRUE(shown.contains(QString::fromUtf8("\xEE\xBE\x80.txt")));
}

// Put Back into a folder that went meanwhile makes the folder again under its own name: the
// Trash shows where the item came from as the list shows names, and the item goes back there.
TEST_F(MainWindowByteNamesTest, PutBackMakesAGoneFolderAgainByItsBytes)
{
    const QByteArray trashFiles = ByteNames::bytes(FreedesktopTrash().homeTrashPath()) + "/files";
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray parent = folder + '/' + name.bytes;
        ASSERT_EQ(::mkdir(parent.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(parent + "/child.txt", "child"));
        show(parent, 1);
        choose("child.txt", "filelist.menu.move_to_trash");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !ByteNames::existsRaw(parent + "/child.txt"); }, 20000));
        show(folder, 1);
        ASSERT_EQ(::rmdir(parent.constData()), 0);

        show(trashFiles, 1);
        // The Original Location column shows the gone folder escaped as the list shows names.
        const QString expected = FileNameBytes::displayed(u'/' + ByteNames::text(name.bytes));
        QString shownFolder;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                shownFolder =
                    table()
                        ->model()
                        ->index(0, FileTableModel::sectionOf(FileListColumn::originalLocation))
                        .data(Qt::DisplayRole)
                        .toString();
                return shownFolder.endsWith(expected);
            },
            10000))
            << shownFolder.toStdString();
        choose("child.txt", "filelist.menu.put_back");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ByteNames::readRaw(parent + "/child.txt") == "child"; }, 20000));
        EXPECT_FALSE(model().errorMessage().has_value());
        EXPECT_EQ(ByteNames::entries(folder), QList<QByteArray>{name.bytes});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ByteNames::entries(trashFiles).isEmpty(); }, 20000));
        ByteNames::removeTree(parent);
    }
}

// A shown folder that vanishes leaves the tab on its nearest parent that is still there,
// whatever that parent's name.
TEST_F(MainWindowByteNamesTest, AVanishedFolderFallsBackToItsParentWhateverItsName)
{
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray parent = folder + '/' + name.bytes;
        ASSERT_EQ(::mkdir(parent.constData(), 0755), 0);
        ASSERT_EQ(::mkdir((parent + "/inner").constData(), 0755), 0);
        show(parent + "/inner", 0);
        ASSERT_EQ(::rmdir((parent + "/inner").constData()), 0);
        // Reload of the View menu meets the folder gone.
        QAction* reload = TestSupport::childAction(window->menuBar(), "menu.reload");
        ASSERT_TRUE(reload);
        reload->trigger();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return ByteNames::bytes(model().currentURL().toLocalFile()) == parent
                       && !model().isLoading();
            },
            20000))
            << ByteNames::bytes(model().currentURL().toLocalFile()).toStdString();
        ByteNames::removeTree(parent);
    }
}

// New Folder, chosen twice in a folder of any name, makes two folders: the second passes over
// the name the first took.
TEST_F(MainWindowByteNamesTest, NewFoldersInAFolderOfAnyNameTakeFreeNames)
{
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray parent = folder + '/' + name.bytes;
        ASSERT_EQ(::mkdir(parent.constData(), 0755), 0);
        show(parent, 0);
        // New Folder of the File menu.
        QAction* newFolder = TestSupport::childAction(window->menuBar(), "menu.new_folder");
        ASSERT_TRUE(newFolder);
        for (int made = 1; made <= 2; ++made) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return newFolder->isEnabled(); }, 10000));
            newFolder->trigger();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return ByteNames::entries(parent).size() == made
                           && model().renamingItemID().has_value();
                },
                20000));
            model().commitRename();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model().renamingItemID(); }, 20000));
        }
        EXPECT_FALSE(model().errorMessage().has_value());
        const QByteArray base = L10n::text("filelist.new_folder.default_name").toUtf8();
        QList<QByteArray> made = ByteNames::entries(parent);
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, (QList<QByteArray>{base, base + " 2"}));
        show(folder, 1);
        ByteNames::removeTree(parent);
    }
}

// Duplicate, chosen twice in a folder of any name, makes two copies under free names.
TEST_F(MainWindowByteNamesTest, DuplicatesInAFolderOfAnyNameTakeFreeNames)
{
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray parent = folder + '/' + name.bytes;
        ASSERT_EQ(::mkdir(parent.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(parent + "/a.txt", "a"));
        for (int copies = 1; copies <= 2; ++copies) {
            show(parent, copies);
            choose("a.txt", "filelist.menu.duplicate");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return ByteNames::entries(parent).size() == copies + 1
                           && center.jobs().isEmpty();
                },
                20000));
        }
        EXPECT_TRUE(center.pendingErrors().isEmpty());
        for (const QByteArray& entry : ByteNames::entries(parent))
            EXPECT_EQ(ByteNames::readRaw(parent + '/' + entry), "a");
        show(folder, 1);
        ByteNames::removeTree(parent);
    }
}
