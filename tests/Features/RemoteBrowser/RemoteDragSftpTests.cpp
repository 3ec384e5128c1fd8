#include "Domain/Models/FileTransferProgress.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Features/RemoteBrowser/Views/RemoteDragMimeData.h"
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "RemoteBrowserTestSupport.h"
#include "RemoteDragTestSupport.h"
#include "Support/DragSimulation.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace RemoteBrowserTestSupport;

namespace {

// Rows of a remote panel on a real sshd dragged onto a local folder view of the same process.
class RemoteDragSftpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.start(&error)) << error.toStdString();
        m_local = TestSupport::makeScratchDir();
        QDir().mkpath(m_local->filePath("into"));
        m_hostKeys = std::make_shared<HostKeyStore>(m_local->filePath("hostkeys.json"));
        m_server.trustHostKey(*m_hostKeys);
        m_root = m_server.userHome() + QStringLiteral("/tp-drag-")
                 + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_server.createFoldersAsUser({m_root, m_root + "/sub", m_root + "/sub/deeper"},
                                     m_hostKeys);
        TestSupport::writeFile(m_root + "/a.txt", "alpha");
        TestSupport::writeFile(m_root + "/b.txt", "beta");
        TestSupport::writeFile(m_root + "/sub/deeper/c.txt", "gamma");

        m_connection = makeConnection(QStringLiteral("sftp"), QStringLiteral("127.0.0.1"),
                                      m_server.port(), SshdTestServer::userName, m_root);
        auto hostKeys = m_hostKeys;
        m_model = std::make_unique<RemoteBrowserViewModel>(
            *m_connection,
            testDependencies(SshdTestServer::password, m_local->filePath("drag-out"),
                             [hostKeys](const RemoteConnection& c, const QString& password,
                                        RemoteServerMessageHandler onMessage) {
                                 return std::make_shared<SFTPRemoteFileSystem>(
                                     c.server(), c.port(), c.username(), password,
                                     std::move(onMessage), hostKeys);
                             }));
        ASSERT_TRUE(await(m_model->start()));
        ASSERT_EQ(m_model->entries().size(), 3);
        m_view = std::make_unique<RemoteFileListView>(m_model.get(), PanelID::right, nullptr,
                                                      [] {});
        m_view->resize(600, 400);
        m_view->show();

        FileTableView::Inputs inputs;
        inputs.currentFolder = QUrl::fromLocalFile(m_local->filePath("into"));
        FileTableView::Callbacks callbacks;
        callbacks.onDrop = [this](const QList<QUrl>& urls, const QUrl&, FileDropAction) {
            m_localDrops += urls.size();
        };
        m_target = std::make_unique<FileTableView>(inputs, callbacks);
        m_target->resize(400, 300);
        m_target->show();
    }

    void TearDown() override
    {
        RemoteDragSession::shared().setActive(std::nullopt);
        m_target.reset();
        m_view.reset();
        m_model.reset();
        QDir(m_root).removeRecursively();
    }

    QString local(const QString& relative) const { return m_local->filePath(relative); }
    bool dragOutIsEmpty() const
    {
        return QDir(local("drag-out")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    SshdTestServer m_server;
    std::unique_ptr<QTemporaryDir> m_local;
    std::shared_ptr<HostKeyStore> m_hostKeys;
    QString m_root;
    std::unique_ptr<RemoteConnection> m_connection;
    std::unique_ptr<RemoteBrowserViewModel> m_model;
    std::unique_ptr<RemoteFileListView> m_view;
    std::unique_ptr<FileTableView> m_target;
    int m_localDrops = 0;
};

} // namespace

TEST_F(RemoteDragSftpTest, SeveralRowsWithAFolderArriveWholeAndNothingLoadsBeforeTheDrop)
{
    m_model->setSelectedEntryIDs({m_root + "/a.txt", m_root + "/b.txt", m_root + "/sub"});
    std::unique_ptr<RemoteDragMimeData> data = m_view->beginDrag(m_root + "/a.txt");
    ASSERT_TRUE(data);
    QMimeData* carried = data.get();
    QWidget* area = m_target->viewport();
    const QPoint point(area->width() / 2, area->height() - 5);

    {
        // Passing over local targets reads nothing that would download.
        QDragEnterEvent enter(point, Qt::CopyAction, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(point, Qt::CopyAction, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDragEnterEvent overRemote(QPoint(20, 20), Qt::CopyAction, carried, Qt::LeftButton,
                                   Qt::NoModifier);
        QApplication::sendEvent(m_view->table()->viewport(), &overRemote);
        EXPECT_FALSE(overRemote.isAccepted()) << "no remote-to-remote copy";
        EXPECT_TRUE(dragOutIsEmpty());
        EXPECT_FALSE(m_model->transferProgress()->isActive());

        QDropEvent drop(point, Qt::CopyAction, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }

    // Every row arrives through the transfer engine, the folder with everything inside it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QFile::exists(local("into/a.txt")) && QFile::exists(local("into/b.txt"))
                   && QFile::exists(local("into/sub/deeper/c.txt"))
                   && !m_model->transferProgress()->isActive();
        },
        30'000));
    EXPECT_EQ(readAll(local("into/sub/deeper/c.txt")), "gamma");
    EXPECT_EQ(m_localDrops, 0) << "remote rows never reach the local file path";
    EXPECT_TRUE(dragOutIsEmpty());
    EXPECT_FALSE(RemoteDragSession::shared().active());
}

TEST_F(RemoteDragSftpTest, ADragThatEndsOutsideTheAppLeavesNoSessionBehind)
{
    // Where direct saves are offered, a file's drag starts at once.
    DirectSaveTarget directSaves;
    m_model->setSelectedEntryIDs({m_root + "/a.txt"});
    QTimer::singleShot(0, m_view.get(), [] { QDrag::cancel(); });
    emit m_view->table()->dragRequested(m_root + "/a.txt");
    EXPECT_FALSE(RemoteDragSession::shared().active());
    EXPECT_TRUE(dragOutIsEmpty());

    // A later drop of local files from another program is not served from the old drag.
    TestSupport::writeFile(local("elsewhere/d.txt"), "delta");
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(local("elsewhere/d.txt"))});
    const auto outcome = DragSimulation::fromOtherProgram(
        m_target->viewport(), QPoint(5, m_target->viewport()->height() - 5), files,
        Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_EQ(m_localDrops, 1);
}
