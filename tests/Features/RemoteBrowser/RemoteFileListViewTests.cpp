#include "Features/RemoteBrowser/Views/RemoteFileListView.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/RemotePasteboard.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/Localization.h"
#include "Features/RemoteBrowser/ViewModels/RemoteClipboardPaste.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Features/RemoteBrowser/Views/RemoteActivityLogView.h"
#include "Features/RemoteBrowser/Views/RemoteDragMimeData.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"
#include "Features/RemoteBrowser/Views/RemotePathBar.h"
#include "Features/RemoteBrowser/Views/RemoteTabView.h"
#include "InMemoryRemoteFileSystem.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace RemoteBrowserTestSupport;
using Case = RemoteBrowserViewModel::State::Case;
using Level = RemoteActivityLog::Level;

namespace {

// A remote panel over an in-memory server, in a coordinator whose left panel shows it.
class RemoteFileListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        QDir().mkpath(m_scratch->filePath("home"));
        AppFolders::setRealHomeOverride(m_scratch->filePath("home"));
        m_defaults = std::make_unique<UserDefaults>(m_scratch->filePath("defaults.json"));
        m_recents = std::make_unique<RecentFoldersStore>(*m_defaults);
        NavigationCoordinator::Services services;
        services.defaults = m_defaults.get();
        services.recentFolders = m_recents.get();
        services.logAction = [](const QString&) {};
        services.folderModels.makeFolderModel = [](const QUrl&) { return new QObject; };
        m_coordinator = std::make_unique<NavigationCoordinator>(services);

        m_fs->addFolder("/srv");
        m_fs->addFolder("/srv/docs");
        m_fs->addFolder("/srv/empty");
        m_fs->addFile("/srv/a.txt", "alpha");
        m_fs->addFile("/srv/b.txt", "beta");
        m_connection = makeConnection("sftp", "host", 22, "me", QStringLiteral("/srv"));
        auto fs = m_fs;
        m_model = new RemoteBrowserViewModel(
            *m_connection, testDependencies("secret", m_scratch->filePath("drag"),
                                            [fs](auto&, auto&, auto) { return fs; }));
        m_coordinator->activeTab(PanelID::left)->setRemoteBrowser(m_model);
        m_view = std::make_unique<RemoteFileListView>(
            m_model, PanelID::left, m_coordinator.get(), [this] { ++m_disconnects; },
            RemoteFileListView::Services{m_defaults.get(), {}, [this] { return m_hasURLs; }});
        m_view->resize(700, 500);
    }

    void TearDown() override
    {
        m_view.reset();
        m_coordinator.reset();
        AppFolders::setRealHomeOverride({});
    }

    void showReady()
    {
        m_view->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_model->state().kind == Case::ready; }, 5000));
    }

    static QAction* action(QMenu& menu, const char* key)
    {
        for (QAction* item : menu.actions()) {
            if (item->objectName() == QLatin1String(key))
                return item;
        }
        return nullptr;
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<RecentFoldersStore> m_recents;
    std::unique_ptr<NavigationCoordinator> m_coordinator;
    std::shared_ptr<InMemoryRemoteFileSystem> m_fs = std::make_shared<InMemoryRemoteFileSystem>();
    std::unique_ptr<RemoteConnection> m_connection;
    RemoteBrowserViewModel* m_model = nullptr;
    std::unique_ptr<RemoteFileListView> m_view;
    int m_disconnects = 0;
    bool m_hasURLs = false;
};

TEST_F(RemoteFileListViewTest, ContentFollowsTheSessionState)
{
    EXPECT_EQ(m_view->content()->currentIndex(), 0);
    EXPECT_EQ(m_view->stateLabel()->text(), L10n::text("remote.browser.state.connecting"));
    EXPECT_FALSE(m_view->upButton()->isEnabled());
    EXPECT_EQ(m_view->subtitleLabel()->text(), "SFTP \u00B7 me@host:22");

    showReady();
    EXPECT_EQ(m_view->content()->currentIndex(), 2);
    EXPECT_EQ(m_view->table()->model()->rowCount(), 4);
    EXPECT_TRUE(m_view->upButton()->isEnabled());
    EXPECT_FALSE(m_view->emptyLabel()->isVisibleTo(m_view.get()));

    ASSERT_TRUE(await(m_model->navigate("/srv/empty")));
    EXPECT_TRUE(m_view->emptyLabel()->isVisibleTo(m_view.get()));

    // Disconnect runs the host's action only once the model has closed the session.
    m_view->disconnectAndClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_disconnects == 1; }, 2000));
    EXPECT_EQ(m_model->state().kind, Case::disconnected);
    EXPECT_EQ(m_view->content()->currentIndex(), 3);
}

TEST_F(RemoteFileListViewTest, ListingFailuresAndRetry)
{
    showReady();
    ASSERT_TRUE(await(m_model->navigate("/srv/empty")));
    // A data-channel failure while nothing is listed moves the path to where the user tried to go.
    m_fs->failListings(1, [] { return RemoteFileSystemError::dataChannelFailure("reset"); });
    ASSERT_TRUE(await(m_model->navigate("/srv/docs")));
    EXPECT_EQ(m_model->state().kind, Case::ready);
    EXPECT_EQ(m_model->currentPath(), "/srv/docs");
    EXPECT_EQ(m_model->errorMessage(),
              RemoteFileSystemError::dataChannelFailure("reset").description());
    m_model->setErrorMessage(std::nullopt);

    // A lost session shows the failure view; Retry connects again and lists the start folder.
    const QString lost = RemoteFileSystemError::connection("EOF").description();
    m_fs->failListings(1, [] { return RemoteFileSystemError::connection("EOF"); });
    ASSERT_TRUE(await(m_model->navigate("/srv")));
    EXPECT_EQ(m_model->state(), RemoteBrowserViewModel::State::failed(lost));
    EXPECT_EQ(m_view->content()->currentIndex(), 1);
    EXPECT_EQ(m_view->failureLabel()->text(), lost);
    EXPECT_FALSE(m_model->errorMessage());
    ASSERT_TRUE(await(m_model->start()));
    EXPECT_EQ(m_model->state().kind, Case::ready);
    EXPECT_EQ(m_model->currentPath(), "/srv");
}

TEST_F(RemoteFileListViewTest, ContextMenuAdaptsToWhatItIsFor)
{
    showReady();
    std::unique_ptr<QMenu> blank = m_view->buildContextMenu({});
    ASSERT_TRUE(action(*blank, "filelist.menu.go_up"));
    EXPECT_TRUE(action(*blank, "filelist.menu.go_up")->isEnabled());
    EXPECT_FALSE(action(*blank, "filelist.menu.go_back")->isEnabled());
    EXPECT_FALSE(action(*blank, "remote.menu.open_folder"));
    for (const char* key : {"remote.menu.copy_to_other_panel", "remote.menu.download_to",
                            "filelist.menu.copy", "remote.menu.copy_path", "remote.menu.rename",
                            "remote.menu.delete", "filelist.menu.paste"})
        EXPECT_FALSE(action(*blank, key)->isEnabled()) << key;
    EXPECT_TRUE(action(*blank, "remote.menu.new_folder")->isEnabled());

    std::unique_ptr<QMenu> folder = m_view->buildContextMenu({"/srv/docs"});
    EXPECT_FALSE(action(*folder, "filelist.menu.go_up"));
    EXPECT_EQ(folder->actions().first()->objectName(), "remote.menu.open_folder");
    EXPECT_TRUE(action(*folder, "remote.menu.copy_to_other_panel")->isEnabled());

    m_hasURLs = true;
    std::unique_ptr<QMenu> two = m_view->buildContextMenu({"/srv/b.txt", "/srv/a.txt"});
    EXPECT_EQ(two->actions().first()->objectName(), "remote.menu.copy_to_other_panel");
    EXPECT_FALSE(action(*two, "remote.menu.rename")->isEnabled());
    EXPECT_TRUE(action(*two, "filelist.menu.paste")->isEnabled());
    action(*two, "remote.menu.copy_path")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "/srv/a.txt\n/srv/b.txt");

    // Copy from a right click on an unselected row selects and copies that row.
    action(*m_view->buildContextMenu({"/srv/b.txt"}), "filelist.menu.copy")->trigger();
    EXPECT_EQ(m_model->selectedEntryIDs(), (QSet<QString>{"/srv/b.txt"}));
    EXPECT_EQ(RemotePasteboard::shared().item()->remotePaths, (QStringList{"/srv/b.txt"}));
    RemotePasteboard::shared().setItem(std::nullopt);

    // The opposite panel shows a server: the command refuses with a message.
    m_coordinator->activeTab(PanelID::right)->setRemoteBrowser(new QObject);
    EXPECT_FALSE(
        action(*m_view->buildContextMenu({"/srv/a.txt"}), "remote.menu.copy_to_other_panel")
            ->isEnabled());
    ASSERT_TRUE(await(m_view->downloadToOppositePanel({})));
    EXPECT_EQ(m_model->errorMessage(), L10n::text("remote.transfer.error.opposite_is_remote"));
}

TEST_F(RemoteFileListViewTest, DialogsFollowTheModelAndAlwaysAnswer)
{
    showReady();
    m_model->setErrorMessage(QStringLiteral("<b>plain</b>"));
    ASSERT_TRUE(m_view->errorAlert());
    EXPECT_EQ(m_view->errorAlert()->textFormat(), Qt::PlainText);
    m_view->errorAlert()->reject();
    EXPECT_FALSE(m_model->errorMessage());

    const RemoteFileEntry a = m_model->entries()[2];
    action(*m_view->buildContextMenu({a.path}), "remote.menu.rename")->trigger();
    RenameTextField* field = m_view->renameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "a.txt");
    field->selectAll();
    QTest::keyClicks(field, "c.txt");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(m_model->pendingRename());
    EXPECT_FALSE(m_view->renameField());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_fs->hasFile("/srv/c.txt"); }, 2000));

    m_model->setPendingDelete(m_model->entries().mid(0, 3));
    ASSERT_TRUE(m_view->deleteAlert());
    EXPECT_EQ(m_view->deleteAlert()->text(), L10n::format("remote.delete.message %lld", {"3"}));
    m_view->deleteAlert()->reject();
    EXPECT_FALSE(m_model->pendingDelete());

    // A conflict sheet closed without an answer skips this and every later conflict.
    std::optional<FileTransferResolution> answer;
    QFuture<FileTransferResolution> waiting =
        m_model->requestConflict({"/local/a.txt", RemoteTransferService::Direction::download}, 2);
    ASSERT_TRUE(m_view->conflictSheet());
    m_view->conflictSheet()->reject();
    ASSERT_TRUE(await(waiting));
    EXPECT_EQ(waiting.result(), (FileTransferResolution{FileTransferConflictPolicy::skip, true}));
    EXPECT_FALSE(m_model->pendingConflict());

    // A folder that refuses new files: the sheet says so and what writing in place risks; only
    // its button allows it, and any other way out skips.
    const RemoteTransferService::RemoteTransferConflict locked{
        "/srv/locked/report.txt", RemoteTransferService::Direction::upload,
        RemoteTransferService::ConflictReason::newFilesRefused};
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "allowed" : "closed");
        waiting = m_model->requestConflict(locked, 3);
        auto* sheet = qobject_cast<QMessageBox*>(m_view->conflictSheet());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(), L10n::format("remote.transfer.in_place.message %@ %@",
                                              {"report.txt", "/srv/locked"}));
        EXPECT_EQ(sheet->informativeText(), L10n::text("remote.transfer.in_place.detail"));
        ASSERT_TRUE(sheet->checkBox());
        sheet->checkBox()->setChecked(true);
        if (allow) {
            QAbstractButton* inPlace = nullptr;
            for (QAbstractButton* button : sheet->buttons())
                if (button->text() == L10n::text("remote.transfer.in_place.confirm"))
                    inPlace = button;
            ASSERT_TRUE(inPlace);
            inPlace->click();
        } else {
            sheet->reject();
        }
        ASSERT_TRUE(await(waiting));
        EXPECT_EQ(waiting.result(),
                  (FileTransferResolution{allow ? FileTransferConflictPolicy::replace
                                                : FileTransferConflictPolicy::skip,
                                          true}));
        EXPECT_FALSE(m_model->pendingConflict());
    }
}

TEST_F(RemoteFileListViewTest, SelectionDragAndPanelCommands)
{
    showReady();
    RemoteFileTableView* table = m_view->table();
    table->clickRow("/srv/docs", Qt::NoModifier);
    table->clickRow("/srv/b.txt", Qt::ShiftModifier);
    EXPECT_EQ(m_model->selectedEntryIDs(),
              (QSet<QString>{"/srv/docs", "/srv/empty", "/srv/a.txt", "/srv/b.txt"}));
    m_model->setSelectedEntryIDs({"/srv/a.txt"});
    EXPECT_EQ(table->rowSelection().selection, (QSet<QString>{"/srv/a.txt"}));

    // Dragging one of several selected rows carries them all; an unselected row travels alone.
    m_model->setSelectedEntryIDs({"/srv/docs", "/srv/a.txt", "/srv/b.txt"});
    std::unique_ptr<RemoteDragMimeData> data = m_view->beginDrag("/srv/a.txt");
    ASSERT_TRUE(data);
    ASSERT_TRUE(RemoteDragSession::shared().active());
    EXPECT_EQ(RemoteDragSession::shared().active()->entries.size(), 3);
    EXPECT_EQ(messages(*m_model->activityLog()).last(),
              L10n::format("remote.activity.multi_drag_queued %lld", {"3"}));
    EXPECT_TRUE(data->hasFormat("co.quenby.Tessaplume.remote-promise"));
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    EXPECT_EQ(data->suggestedName(), "a");
    m_view->beginDrag("/srv/empty");
    EXPECT_EQ(RemoteDragSession::shared().active()->entries.size(), 1);
    // A file asked for by a drop target is downloaded into a drag-out folder, and given once
    // it is there.
    EXPECT_TRUE(data->urls().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !data->urls().isEmpty(); }, 10'000));
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(readAll(urls.first().toLocalFile()), "alpha");
    RemoteDragSession::shared().setActive(std::nullopt);

    // Commands for another panel change nothing here.
    m_model->setSelectedEntryIDs({"/srv/a.txt"});
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeFileRename,
                                             PanelNotificationObject::box(PanelID::right));
    EXPECT_FALSE(m_model->pendingRename());
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeFileRename,
                                             PanelNotificationObject::box(PanelID::left));
    ASSERT_TRUE(m_model->pendingRename());
    m_model->setPendingRename(std::nullopt);
    m_model->setSelectedEntryIDs({"/srv/docs"});
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeFileOpen,
                                             PanelNotificationObject::box(PanelID::left));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_model->currentPath() == "/srv/docs"; }, 2000));
}

TEST_F(RemoteFileListViewTest, LocalPasteDownloadsExactlyTheCopiedEntries)
{
    showReady();
    const QString destination = m_scratch->filePath("paste");
    QDir().mkpath(destination);
    // The source tab's selection is something else: it must never be what travels.
    m_model->setSelectedEntryIDs({"/srv/b.txt"});
    const RemotePasteboard::Item copied{m_connection->id(), {"/srv/a.txt"}, {"a.txt"}};
    EXPECT_FALSE(RemoteClipboardPaste::downloadInto(copied, QUrl::fromLocalFile(destination),
                                                    *m_coordinator));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(destination + "/a.txt"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_model->transferProgress()->isActive(); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(destination + "/b.txt"));

    // Entries no longer listed: nothing is downloaded and the pasting panel gets a message.
    const RemotePasteboard::Item stale{m_connection->id(), {"/srv/gone.txt"}, {"gone.txt"}};
    EXPECT_EQ(
        RemoteClipboardPaste::downloadInto(stale, QUrl::fromLocalFile(destination), *m_coordinator),
        L10n::text("remote.paste.unavailable"));
    const RemotePasteboard::Item otherServer{QUuid::createUuid(), {"/srv/a.txt"}, {"a.txt"}};
    EXPECT_TRUE(RemoteClipboardPaste::downloadInto(otherServer, QUrl::fromLocalFile(destination),
                                                   *m_coordinator));
    EXPECT_FALSE(m_model->transferProgress()->isActive());
}

TEST_F(RemoteFileListViewTest, S3FolderRenameShowsProgressAndCanBeCancelled)
{
    m_connection->setProtocolRaw("s3");
    m_fs->addFile("/srv/docs/a", "1");
    m_fs->addFile("/srv/docs/b", "2");
    showReady();
    EXPECT_EQ(m_model->currentPath(), "/"); // S3 opens its home: the saved path is its prefix
    ASSERT_TRUE(await(m_model->navigate("/srv")));
    FileTransferProgress* progress = m_model->transferProgress();
    QList<qint64> counts;
    QObject::connect(progress, &FileTransferProgress::completedChanged, progress,
                     [&] { counts.append(progress->completed()); });
    ASSERT_TRUE(await(m_model->commitRename(m_model->entries().first(), "papers")));
    EXPECT_TRUE(m_fs->hasFile("/srv/papers/b"));
    EXPECT_EQ(counts, (QList<qint64>{1, 2}));
    EXPECT_FALSE(progress->isActive());
    EXPECT_FALSE(progress->kind());
    EXPECT_TRUE(messages(*m_model->activityLog())
                    .contains(L10n::format("remote.activity.rename %@ %@", {"docs", "papers"})));
    EXPECT_EQ(m_model->selectedEntryIDs(), (QSet<QString>{"/srv/papers"}));

    // Cancelled before the first object: a warning line, the folder listed again, no alert.
    QObject::connect(progress, &FileTransferProgress::isPreparingChanged, progress, [progress] {
        if (progress->isPreparing())
            progress->cancellation()->setFlag(true);
    });
    ASSERT_EQ(m_model->selectedEntries().size(), 1);
    ASSERT_TRUE(await(m_model->commitRename(m_model->selectedEntries().first(), "again")));
    EXPECT_EQ(messages(*m_model->activityLog()).contains(L10n::text("remote.activity.cancelled")),
              true);
    EXPECT_FALSE(m_model->errorMessage());
    EXPECT_TRUE(m_fs->hasFile("/srv/papers/a"));
}

TEST_F(RemoteFileListViewTest, ActivityPaneShowsLinesAndBalancesTheCursor)
{
    RemoteActivityLogView* pane = m_view->activityLogView();
    m_view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_model->state().kind == Case::ready; }, 5000));
    EXPECT_EQ(pane->list()->count(), m_model->activityLog()->entries().size());
    EXPECT_TRUE(pane->list()
                    ->item(pane->list()->count() - 1)
                    ->text()
                    .endsWith(m_model->activityLog()->entries().last().message));

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(pane->resizeHandle(), &enter);
    QApplication::sendEvent(pane->resizeHandle(), &enter);
    EXPECT_TRUE(pane->holdsResizeCursor());
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    m_view->hide();
    EXPECT_FALSE(pane->holdsResizeCursor());
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // Dragging the grip up by 50 points makes the pane taller, for every remote panel.
    m_view->show();
    QTest::mousePress(pane->resizeHandle(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::mouseMove(pane->resizeHandle(), QPoint(20, -45));
    QTest::mouseRelease(pane->resizeHandle(), Qt::LeftButton, {}, QPoint(20, -45));
    EXPECT_EQ(m_defaults->number("remoteActivityLogHeight"), 180);
    EXPECT_EQ(pane->list()->height(), 180);
}

// A batch writes lines many times a second: the pane adds a row for each new line and drops the
// rows of the lines the log let go, keeping the rest as they are.
TEST_F(RemoteFileListViewTest, ActivityPaneAddsNewLinesAndDropsTheOldestKeepingTheRest)
{
    RemoteActivityLogView* pane = m_view->activityLogView();
    showReady();
    RemoteActivityLog& log = *m_model->activityLog();
    const auto rowsMatchTheLog = [&] {
        if (pane->list()->count() != log.entries().size())
            return false;
        for (qsizetype row = 0; row < log.entries().size(); ++row) {
            if (pane->list()->item(int(row))->data(Qt::UserRole).toUuid() != log.entries()[row].id
                || !pane->list()->item(int(row))->text().endsWith(log.entries()[row].message))
                return false;
        }
        return true;
    };
    // A row made again would not carry the mark.
    const auto mark = [&](int row) { pane->list()->item(row)->setData(Qt::UserRole + 1, true); };
    const auto marked = [&](int row) {
        return pane->list()->item(row)->data(Qt::UserRole + 1).toBool();
    };
    mark(pane->list()->count() - 1);
    log.append("one more", Level::info);
    EXPECT_TRUE(rowsMatchTheLog());
    EXPECT_TRUE(marked(pane->list()->count() - 2));

    for (int line = 0; line < int(RemoteActivityLog::maxEntries); ++line)
        log.append(QStringLiteral("line %1").arg(line), Level::success);
    ASSERT_EQ(pane->list()->count(), RemoteActivityLog::maxEntries);
    EXPECT_TRUE(rowsMatchTheLog());
    mark(1);
    log.append("the newest", Level::transfer);
    EXPECT_TRUE(rowsMatchTheLog());
    EXPECT_TRUE(marked(0));
}

TEST_F(RemoteFileListViewTest, DroppedLocalFilesAreUploadedIntoTheFolderShown)
{
    showReady();
    m_coordinator->setActivePanel(PanelID::right);
    const QString local = m_scratch->filePath("drop.txt");
    TestSupport::writeFile(local, "dropped");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(local)});
    QWidget* viewport = m_view->table()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(m_coordinator->activePanel(), PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_fs->file("/srv/drop.txt") == "dropped"; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_model->transferProgress()->isActive(); }, 5000));
    EXPECT_TRUE(QFileInfo::exists(local)); // a drop on a remote panel never moves local files

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(RemoteFileListViewTest, TabViewPlacesThePathBarAndNavigatesFromIt)
{
    auto tabView = std::make_unique<RemoteTabView>(
        m_model, PanelID::right, m_coordinator.get(), [] {}, *m_defaults);
    tabView->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_model->state().kind == Case::ready; }, 5000));
    EXPECT_FALSE(tabView->pathBarAtBottom());
    EXPECT_EQ(tabView->pathBar()->components().size(), 2);
    tabView->pathBar()->chip(0)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_model->currentPath() == "/"; }, 2000));
    m_defaults->set("pathBarPosition", "bottom");
    EXPECT_TRUE(tabView->pathBarAtBottom());
}

} // namespace
