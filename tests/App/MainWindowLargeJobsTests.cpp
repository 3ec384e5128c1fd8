/*
 * Runs bulk file operations, a search and thumbnail making over 3000 items and checks the outcome
 * on disk, in the archive or in the model, with the limit of open files at 256. One parameterized
 * test takes a row of a table, skips it when the machine cannot run it, and otherwise hands the
 * fixture to the row's function. Most of these functions fill a folder, open the window on it,
 * select the items, trigger a menu command and let the fixture wait for the transfer queue to
 * empty. The files come before the window, because opening it waits for a given number of entries.
 */
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Features/Search/Views/SearchBarView.h"
#include "Infrastructure/Search/FileSearchService.h"
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"
#include "Support/AppStateTest.h"
#include "Support/OpenFileLimit.h"
#include "Support/PanelListing.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A job of this many items holds far more items than a desktop session's limit of open files
// lets a process hold open at once.
constexpr int kItems = 3000;
constexpr rlim_t kOpenFileLimit = 256;
// Milliseconds, so 90 seconds for any single wait. The waits poll a condition and end as soon as
// it holds, so the length costs time only when something fails.
constexpr int kWait = 90'000;

// Index 7 gives "item-0007.txt". The padding to four digits keeps order by name the same as order
// by index, up to 9999.
QString itemName(int index)
{
    return QStringLiteral("item-%1.txt").arg(index, 4, 10, QLatin1Char('0'));
}

// The names directly in `folder`, hidden ones included.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Whether `folder` holds exactly the job's items, each with its own name as its contents.
::testing::AssertionResult holdsEveryItem(const QString& folder,
                                          const std::function<QString(int)>& name = itemName)
{
    // The count is compared first, so one stray entry, even a hidden one, fails the check before
    // any file is read.
    const QStringList entries = entriesOf(folder);
    if (entries.size() != kItems)
        return ::testing::AssertionFailure()
               << folder.toStdString() << " holds " << entries.size() << " entries";
    for (int i = 0; i < kItems; ++i) {
        // `name` changes only where item i is looked for. The contents are still compared with
        // itemName(i), so a file that received another item's data fails even under the right
        // name.
        QFile file(QDir(folder).filePath(name(i)));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != itemName(i).toUtf8())
            return ::testing::AssertionFailure() << name(i).toStdString() << " is missing or wrong";
    }
    return ::testing::AssertionSuccess();
}

// Each file contains its own name, which is what lets holdsEveryItem tell a mixed-up or empty copy
// from a good one.
void makeItems(const QString& folder)
{
    for (int i = 0; i < kItems; ++i)
        TestSupport::writeFile(QDir(folder).filePath(itemName(i)), itemName(i).toUtf8());
}

// Declared ahead because the two types need each other: a LargeJob's function takes the fixture,
// and the fixture is parameterized by LargeJob.
class MainWindowLargeJobTest;

// One job of the table: its fixture, the user's steps in the real window, what must be true once
// it is done.
struct LargeJob {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::function<void(MainWindowLargeJobTest&)> run;
    // Why the machine cannot run the job, when it cannot.
    std::function<std::optional<QString>()> unavailable = [] { return std::nullopt; };
};

// GoogleTest finds this by argument lookup when it prints the parameter. Without it the struct
// would be shown as raw bytes.
void PrintTo(const LargeJob& job, std::ostream* out)
{
    *out << job.name;
}

class MainWindowLargeJobTest : public AppStateTest, public ::testing::WithParamInterface<LargeJob> {
public:
    // Makes no window: a job first prepares its files and then calls openWindow, and a skipped job
    // never gets one.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        AppRuntime::setTransferCenter(&center);
    }

    void TearDown() override
    {
        // The queue must drain while the window and the registered transfer center still exist,
        // even after a job that failed halfway. With no window, as after a skip, there is nothing
        // to wait for.
        if (window) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
        }
        window.reset();
        AppRuntime::setTransferCenter(nullptr);
    }

    // Makes the folder below the test's scratch directory, with any missing parents, and returns
    // its path. An existing folder is left as it is.
    QString folder(const QString& relative) const
    {
        const QString path = dir->filePath(relative);
        QDir().mkpath(path);
        return path;
    }

    // The window with its left panel on `shown` once it lists `items` entries.
    FileListViewModel& openWindow(const QString& shown, int items)
    {
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->coordinator().setActivePanel(PanelID::left);
        return show(shown, items);
    }

    // Waits for the listing as well as navigating. A count of 0 is valid and is used for the empty
    // target of a paste.
    FileListViewModel& show(const QString& shown, int items)
    {
        return *TestSupport::showInPanel(*window, PanelID::left, QUrl::fromLocalFile(shown), items);
    }

    // Looked up again at each call, so it is the model of whichever tab is active in the left
    // panel now. Needs an open window.
    FileListViewModel& model() const
    {
        return *qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
    }

    // Chooses the menu bar's command `name`, as a click on it would.
    void choose(const char* name)
    {
        // Searches only the direct entries of the top-level menus, by object name, so a command
        // inside a submenu is not found.
        QAction* command = nullptr;
        for (QAction* top : window->menuBar()->actions()) {
            if (const QMenu* menu = top->menu())
                for (QAction* action : menu->actions())
                    if (action->objectName() == QLatin1String(name))
                        command = action;
        }
        ASSERT_TRUE(command) << name;
        // Commands may become enabled only some turns after a selection changes, and triggering a
        // disabled action does nothing, so the job would silently never start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return command->isEnabled(); }, kWait)) << name;
        command->trigger();
    }

    // The selection reaches the model asynchronously. Waiting for the full count keeps the next
    // command from acting on part of the items. Callers wrap this in ASSERT_NO_FATAL_FAILURE
    // because a fatal failure here returns only from this method.
    void selectAll(int items)
    {
        ASSERT_NO_FATAL_FAILURE(choose("menu.select_all"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model().selectionCount() == items; }, kWait));
    }

    // Waits until `done` holds and the queue has run every job; fails on anything the window
    // reports as failed.
    void finishJobs(const std::function<bool()>& done)
    {
        // An empty queue alone proves nothing, as it is also empty before the job is queued, so
        // `done` must hold at the same time. A reported summary, error or model message ends the
        // wait early instead of using up the 90 seconds.
        const bool finished = QTest::qWaitFor(
            [&] {
                return (done() && center.jobs().isEmpty()) || !center.pendingSummaries().isEmpty()
                       || !center.pendingErrors().isEmpty() || model().errorMessage();
            },
            kWait);
        // `done` is asked again because the wait also succeeds when it was ended by a reported
        // failure.
        EXPECT_TRUE(finished && done()) << "not done after " << kWait << " ms";
        // Any summary still pending counts as a failure here, so a job that succeeds is expected
        // to leave none.
        for (const TransferSummary& summary : center.pendingSummaries()) {
            ADD_FAILURE() << summary.outcome.succeeded.size() << " done, "
                          << summary.outcome.failed.size() << " failed"
                          << (summary.outcome.failed.isEmpty()
                                  ? std::string()
                                  : ", first: "
                                        + summary.outcome.failed.first().message.toStdString());
        }
        for (const TransferNote& note : center.pendingErrors())
            ADD_FAILURE() << note.message.toStdString();
        EXPECT_FALSE(model().errorMessage()) << model().errorMessage().value_or("").toStdString();
    }

    std::unique_ptr<MainWindow> window;
};

void copyAndPaste(MainWindowLargeJobTest& test)
{
    const QString source = test.folder("source");
    const QString target = test.folder("target");
    makeItems(source);
    test.openWindow(source, kItems);
    ASSERT_NO_FATAL_FAILURE(test.selectAll(kItems));
    ASSERT_NO_FATAL_FAILURE(test.choose("filelist.menu.copy"));
    test.show(target, 0);
    ASSERT_NO_FATAL_FAILURE(test.choose("filelist.menu.paste"));
    // The polled condition only counts names, which is cheap to repeat. The contents are read once
    // afterwards, in the source too, since a copy must leave it whole.
    ASSERT_NO_FATAL_FAILURE(test.finishJobs([&] { return entriesOf(target).size() == kItems; }));
    EXPECT_TRUE(holdsEveryItem(target));
    EXPECT_TRUE(holdsEveryItem(source));
}

constexpr char kMemoryFolder[] = "/dev/shm";

// Gives the reason to skip, or nothing when the move can be tested. Equal device numbers would
// mean both folders share a file system, where a move can be a plain rename and no data would be
// copied.
std::optional<QString> noMemoryFileSystem()
{
    struct stat memory {};
    struct stat disk {};
    if (::stat(kMemoryFolder, &memory) != 0 || ::access(kMemoryFolder, W_OK) != 0)
        return QStringLiteral("no writable /dev/shm");
    // The function gets no fixture, so it makes a scratch folder of its own just to learn which
    // device such folders are on.
    if (::stat(QFile::encodeName(TestSupport::makeScratchDir()->path()).constData(), &disk) != 0
        || disk.st_dev == memory.st_dev)
        return QStringLiteral("/dev/shm is on the scratch folder's file system");
    return std::nullopt;
}

// From a memory file system to the disk: every item is copied and its source removed.
void cutAndPasteAcrossFileSystems(MainWindowLargeJobTest& test)
{
    // The X's are replaced by a unique suffix, and the folder is removed when this function
    // returns. The window shows the target by then.
    QTemporaryDir memory(QString::fromLatin1(kMemoryFolder)
                         + QStringLiteral("/tessaplume-large-move-XXXXXX"));
    ASSERT_TRUE(memory.isValid());
    const QString target = test.folder("target");
    makeItems(memory.path());
    test.openWindow(memory.path(), kItems);
    ASSERT_NO_FATAL_FAILURE(test.selectAll(kItems));
    ASSERT_NO_FATAL_FAILURE(test.choose("filelist.menu.cut"));
    test.show(target, 0);
    ASSERT_NO_FATAL_FAILURE(test.choose("filelist.menu.paste"));
    // Waits for the source to be empty, because a full target could be seen while some sources
    // were still to be removed.
    ASSERT_NO_FATAL_FAILURE(test.finishJobs([&] { return entriesOf(memory.path()).isEmpty(); }));
    EXPECT_TRUE(holdsEveryItem(target));
}

void duplicate(MainWindowLargeJobTest& test)
{
    const QString shown = test.folder("shown");
    makeItems(shown);
    test.openWindow(shown, kItems);
    ASSERT_NO_FATAL_FAILURE(test.selectAll(kItems));
    ASSERT_NO_FATAL_FAILURE(test.choose("filelist.menu.duplicate"));
    // Originals and copies share the folder, so 3000 items must become 6000 entries.
    ASSERT_NO_FATAL_FAILURE(test.finishJobs([&] { return entriesOf(shown).size() == 2 * kItems; }));
    // Reads a sample of seven copies, 0, 499, 998 and so on to 2994. For example, "item-0499
    // copy.txt" must contain "item-0499.txt".
    for (int i = 0; i < kItems; i += 499) {
        QFile copy(QDir(shown).filePath(
            QStringLiteral("item-%1 copy.txt").arg(i, 4, 10, QLatin1Char('0'))));
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly) && copy.readAll() == itemName(i).toUtf8())
            << copy.fileName().toStdString();
    }
}

void moveToTrash(MainWindowLargeJobTest& test)
{
    const QString shown = test.folder("shown");
    makeItems(shown);
    test.openWindow(shown, kItems);
    ASSERT_NO_FATAL_FAILURE(test.selectAll(kItems));
    ASSERT_NO_FATAL_FAILURE(test.choose("filelist.menu.move_to_trash"));
    // Relies on XDG_DATA_HOME being set for the test. In the freedesktop layout a trashed item is
    // a file under "files" plus a record under "info", so both folders are checked.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    ASSERT_NO_FATAL_FAILURE(test.finishJobs([&] {
        return entriesOf(shown).isEmpty()
               && entriesOf(trash + QStringLiteral("/info")).size() == kItems;
    }));
    EXPECT_TRUE(holdsEveryItem(trash + QStringLiteral("/files")));
    EXPECT_EQ(entriesOf(trash + QStringLiteral("/info")).size(), kItems);
}

void deleteImmediately(MainWindowLargeJobTest& test)
{
    const QString shown = test.folder("shown");
    makeItems(shown);
    test.openWindow(shown, kItems);
    ASSERT_NO_FATAL_FAILURE(test.selectAll(kItems));
    ASSERT_NO_FATAL_FAILURE(test.choose("menu.delete_immediately"));
    // The question is looked for only after trigger() has returned, so the command must open it
    // without blocking.
    QMessageBox* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            question = test.window->findChild<QMessageBox*>("deleteImmediatelyConfirmation");
            return question && question->isVisible();
        },
        kWait));
    // Picks the button by its role, so the test does not depend on the button's wording or
    // position.
    for (QAbstractButton* button : question->buttons())
        if (question->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    ASSERT_NO_FATAL_FAILURE(test.finishJobs([&] { return entriesOf(shown).isEmpty(); }));
}

// The archive's entries by name, with their contents.
QHash<QString, QByteArray> archiveEntries(const QString& path)
{
    // Stays empty when the archive cannot be opened, and a repeated name is kept once, so the
    // caller's count exposes either case.
    QHash<QString, QByteArray> entries;
    struct archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    if (archive_read_open_filename(zip, QFile::encodeName(path).constData(), 1 << 16)
        == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        // Stops at the end of the archive and equally at a read error, so a damaged archive yields
        // too few entries.
        while (archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
            // Sized from the entry's header and filled with zeros. A short read leaves zeros
            // behind, which then differ from the expected text.
            QByteArray contents(int(archive_entry_size(entry)), '\0');
            archive_read_data(zip, contents.data(), size_t(contents.size()));
            entries.insert(QString::fromUtf8(archive_entry_pathname(entry)), contents);
        }
    }
    archive_read_free(zip);
    return entries;
}

void compress(MainWindowLargeJobTest& test)
{
    const QString shown = test.folder("shown");
    makeItems(shown);
    test.openWindow(shown, kItems);
    ASSERT_NO_FATAL_FAILURE(test.selectAll(kItems));
    ASSERT_NO_FATAL_FAILURE(test.choose("filelist.menu.compress"));
    const QString archive = QDir(shown).filePath(QStringLiteral("Archive.zip"));
    ASSERT_NO_FATAL_FAILURE(test.finishJobs([&] { return QFile::exists(archive); }));
    const QHash<QString, QByteArray> entries = archiveEntries(archive);
    EXPECT_EQ(entries.size(), kItems);
    // A missing name yields an empty array, which never equals an item's contents, so absent and
    // wrong entries both fail here.
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(entries.value(itemName(i)), itemName(i).toUtf8()) << itemName(i).toStdString();
}

void expand(MainWindowLargeJobTest& test)
{
    const QString shown = test.folder("shown");
    const QString archive = QDir(shown).filePath(QStringLiteral("items.zip"));
    {
        struct archive* zip = archive_write_new();
        archive_write_set_format_zip(zip);
        ASSERT_EQ(archive_write_open_filename(zip, QFile::encodeName(archive).constData()),
                  ARCHIVE_OK);
        for (int i = 0; i < kItems; ++i) {
            const QByteArray name = itemName(i).toUtf8();
            struct archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, name.constData());
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size belongs to the header, so it must be set before the header is written, and
            // the data follows it.
            archive_entry_set_size(entry, name.size());
            archive_write_header(zip, entry);
            archive_write_data(zip, name.constData(), size_t(name.size()));
            archive_entry_free(entry);
        }
        // Closing writes the zip's directory of entries, so the archive is complete before the
        // window lists and opens it.
        archive_write_close(zip);
        archive_write_free(zip);
    }
    FileListViewModel& model = test.openWindow(shown, 1);
    model.setSelectedItemIDs({QUrl::fromLocalFile(archive)});
    ASSERT_NO_FATAL_FAILURE(test.choose("filelist.menu.open"));
    // The folder shows as soon as the expansion makes it, before its entries are written.
    const QString expanded = QDir(shown).filePath(QStringLiteral("items"));
    // The two items are the archive and its new folder. That count is tested first, so the 3000
    // files are not read on each poll until the folder is listed.
    ASSERT_NO_FATAL_FAILURE(test.finishJobs(
        [&] { return model.items().size() == 2 && bool(holdsEveryItem(expanded)); }));
    EXPECT_TRUE(holdsEveryItem(expanded));
}

// A search whose hits lie in as many folders as the job has items.
void search(MainWindowLargeJobTest& test)
{
    const QString shown = test.folder("shown");
    for (int i = 0; i < kItems; ++i) {
        const QString name = itemName(i);
        // Folders are named "folder-0" to "folder-2999", so the query "item-" matches the files
        // inside and none of the folders, for exactly 3000 hits.
        TestSupport::writeFile(QStringLiteral("%1/folder-%2/%3").arg(shown).arg(i).arg(name),
                               name.toUtf8());
    }
    test.openWindow(shown, kItems);
    QTest::keyClick(test.window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    SearchBarView* bar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bar = test.window->findChild<SearchBarView*>();
            return bar && bar->isVisible() && bar->textField()->hasFocus();
        },
        kWait));
    QTest::keyClicks(bar->textField(), QStringLiteral("item-"));
    // The list shows the first thousand hits and counts them all.
    const FileSearchService& service = test.model().search().service();
    // The queue plays no part in a search, so this condition alone decides. Not searching is also
    // true before the search begins, hence the check of the result count.
    ASSERT_NO_FATAL_FAILURE(test.finishJobs([&] {
        return !service.isSearching() && service.resultCount() == kItems
               && test.model().displayItems().size() == FileSearchService::resultLimit;
    }));
}

// The icon grid's thumbnails of as many pictures at once as a large folder scrolled through asks.
void thumbnails(MainWindowLargeJobTest& test)
{
    const QString shown = test.folder("shown");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QList<QUrl> pictures;
    for (int i = 0; i < kItems; ++i) {
        const QString path = QDir(shown).filePath(QStringLiteral("picture-%1.png").arg(i));
        ASSERT_TRUE(picture.save(path));
        pictures << QUrl::fromLocalFile(path);
    }
    IconThumbnailProvider& provider = IconThumbnailProvider::shared();
    QList<QFuture<std::optional<QImage>>> made;
    // Asks for every thumbnail before waiting for any, so that the requests pile up together. No
    // window is opened for this job.
    for (const QUrl& url : pictures)
        made << provider.thumbnail(url, QDateTime::currentDateTimeUtc(), true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(made.begin(), made.end(),
                               [](const auto& future) { return future.isFinished(); });
        },
        kWait));
    int pictured = 0;
    // A future can finish without a result, and result() must not be called then, so the count is
    // checked first. An empty optional counts as no picture.
    for (const auto& future : made)
        pictured += future.resultCount() > 0 && future.result().has_value() ? 1 : 0;
    EXPECT_EQ(pictured, kItems);
}

// Rows without a third value keep the default that reports nothing in the way, so only the move
// across file systems can be skipped.
const LargeJob kLargeJobs[] = {
    {"CopyAndPaste", copyAndPaste},
    {"CutAndPasteAcrossFileSystems", cutAndPasteAcrossFileSystems, noMemoryFileSystem},
    {"Duplicate", duplicate},
    {"MoveToTrash", moveToTrash},
    {"DeleteImmediately", deleteImmediately},
    {"Compress", compress},
    {"Expand", expand},
    {"Search", search},
    {"Thumbnails", thumbnails},
};

} // namespace

// Every job of thousands of items finishes every item in a process that may hold only 256 files
// open at once.
TEST_P(MainWindowLargeJobTest, FinishesEveryItemUnderADesktopsOpenFileLimit)
{
    if (const std::optional<QString> reason = GetParam().unavailable())
        GTEST_SKIP() << reason->toStdString();
    // The job runs only when this returns true. Otherwise the body ends here, and TearDown finds
    // no window to wait for.
    if (!TestSupport::continueUnderOpenFileLimit(kOpenFileLimit))
        return;
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Jobs, MainWindowLargeJobTest, ::testing::ValuesIn(kLargeJobs),
                         [](const ::testing::TestParamInfo<LargeJob>& info) {
                             return std::string(info.param.name);
                         });
