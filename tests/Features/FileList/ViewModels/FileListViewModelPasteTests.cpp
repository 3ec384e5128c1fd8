#include "FileCommandFixture.h"

#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/RemotePasteboard.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/FootprintTitle.h"
#include "Domain/Support/Localization.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStorageInfo>
#include <sys/stat.h>

namespace {

class FileListPasteTest : public FileCommandFixture {
protected:
    void SetUp() override
    {
        FileCommandFixture::SetUp();
        m_source = m_scratch->filePath("source");
        QDir().mkpath(m_source);
        QGuiApplication::clipboard()->clear();
        FilePasteboardService::shared().clearPendingMoveURLs();
        RemotePasteboard::shared().setItem(std::nullopt);
    }

    void TearDown() override
    {
        RemotePasteboard::shared().setItem(std::nullopt);
        FileCommandFixture::TearDown();
    }

    QUrl source(const QString& name)
    {
        TestSupport::writeFile(QDir(m_source).filePath(name), name.toUtf8());
        return QUrl::fromLocalFile(QDir(m_source).filePath(name));
    }
    bool inSource(const QString& name) const
    {
        return QFileInfo::exists(QDir(m_source).filePath(name));
    }

    QString m_source;
};

} // namespace

TEST_F(FileListPasteTest, APasteCopiesUnlessItIsTheLastCutOrAskedAsAMove)
{
    const QUrl a = source("a.txt");
    FilePasteboardService::shared().copy({a});
    model->paste(false);
    ASSERT_EQ(center->jobs().size(), 1);
    EXPECT_EQ(center->jobs().first()->kind(), FileTransferProgressKind::copy);
    EXPECT_EQ(center->jobs().first()->title(), makeFootprintTitle(FootprintKind::copy, {"a.txt"}));
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("a.txt")));
    EXPECT_TRUE(inSource("a.txt"));

    const QUrl b = source("b.txt");
    FilePasteboardService::shared().cut({b});
    model->paste(false);
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("b.txt")));
    EXPECT_FALSE(inSource("b.txt"));
    EXPECT_TRUE(FilePasteboardService::shared().pendingMoveURLs().isEmpty());

    const QUrl c = source("c.txt");
    FilePasteboardService::shared().copy({c});
    model->paste(true);
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("c.txt")));
    EXPECT_FALSE(inSource("c.txt"));
}

TEST_F(FileListPasteTest, WithoutFilesOnTheClipboardTheRemoteClipboardIsHandedOver)
{
    const RemotePasteboard::Item item{QUuid::createUuid(), {"/srv/a"}, {"a"}};
    RemotePasteboard::shared().setItem(item);
    model->paste(false); // no handler installed: nothing happens

    std::optional<std::pair<FileListViewModel::RemotePasteItem, QUrl>> handed;
    model->setOnRemotePasteRequested(
        [&](const FileListViewModel::RemotePasteItem& pasted, const QUrl& destination) {
            handed = std::pair(pasted, destination);
        });
    model->paste(false);
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->first.connectionID, item.connectionID);
    EXPECT_EQ(handed->first.remotePaths, item.remotePaths);
    EXPECT_EQ(handed->second, model->currentURL());
    EXPECT_TRUE(RemotePasteboard::shared().item().has_value());

    // Files on the clipboard win over the remote clipboard.
    handed.reset();
    FilePasteboardService::shared().copy({source("a.txt")});
    RemotePasteboard::shared().setItem(item);
    model->paste(false);
    EXPECT_FALSE(handed.has_value());
    EXPECT_EQ(center->jobs().size(), 1);
}

TEST_F(FileListPasteTest, ADropMovesWhatIsNotAlreadyThereCopiesOrLinksAsDecided)
{
    makeFiles({"here.txt"});
    model->acceptDrop(urls({"here.txt"}), model->currentURL(), FileDropAction::move);
    EXPECT_TRUE(center->jobs().isEmpty());

    const QUrl moved = source("moved.txt");
    model->acceptDrop({url("here.txt"), moved}, model->currentURL(), FileDropAction::move);
    ASSERT_EQ(center->jobs().size(), 1);
    EXPECT_EQ(center->jobs().first()->title(),
              makeFootprintTitle(FootprintKind::move, {"moved.txt"}));
    ASSERT_TRUE(queueIsIdle());
    EXPECT_FALSE(inSource("moved.txt"));
    EXPECT_TRUE(QFileInfo::exists(path("moved.txt")));

    model->acceptDrop(urls({"here.txt"}), model->currentURL(), FileDropAction::copy);
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("here copy.txt")));

    // Links go into the folder under the item's own name, or beside a namesake as "… link".
    const QUrl linked = source("linked.txt");
    model->acceptDrop({linked, url("here.txt")}, model->currentURL(), FileDropAction::link);
    const QString beside = "here " + L10n::text("filelist.symlink.suffix") + ".txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path(beside)).isSymLink(); }, 20'000));
    EXPECT_EQ(QFileInfo(path("linked.txt")).symLinkTarget(), linked.toLocalFile());
    EXPECT_TRUE(inSource("linked.txt"));
}

TEST_F(FileListPasteTest, ADropFromASourceThatOnlyLetsCopyIsCopied)
{
    const QUrl kept = source("kept.txt");
    model->acceptDrop({kept}, model->currentURL(), FileDropAction::copy);
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(inSource("kept.txt"));
    EXPECT_TRUE(QFileInfo::exists(path("kept.txt")));
}

TEST_F(FileListPasteTest, AMoveToAnotherVolumeWaitsForConfirmation)
{
    struct stat here {
    }, there{};
    if (::stat("/dev/shm", &there) != 0 || ::stat(m_folder.toLocal8Bit(), &here) != 0
        || here.st_dev == there.st_dev)
        GTEST_SKIP() << "needs a second volume at /dev/shm";
    QTemporaryDir other(QStringLiteral("/dev/shm/tp-drop-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    TestSupport::writeFile(other.filePath("far.txt"), "far");
    const QUrl far = QUrl::fromLocalFile(other.filePath("far.txt"));

    model->acceptDrop({far}, model->currentURL(), FileDropAction::move);
    ASSERT_TRUE(model->pendingMoveConfirmation().has_value());
    EXPECT_EQ(model->pendingMoveConfirmation()->urls, QList<QUrl>{far});
    EXPECT_TRUE(center->jobs().isEmpty());

    // A copy never asks.
    model->setPendingMoveConfirmation(std::nullopt);
    model->acceptDrop({far}, model->currentURL(), FileDropAction::copy);
    EXPECT_FALSE(model->pendingMoveConfirmation().has_value());
    ASSERT_TRUE(queueIsIdle());
    QFile::remove(path("far.txt"));

    model->acceptDrop({far}, model->currentURL(), FileDropAction::move);
    model->confirmPendingMove();
    EXPECT_FALSE(model->pendingMoveConfirmation().has_value());
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("far.txt")));
    EXPECT_FALSE(QFileInfo::exists(other.filePath("far.txt")));

    model->confirmPendingMove();
    EXPECT_TRUE(center->jobs().isEmpty());

    // The question also offers to copy in place of the move.
    TestSupport::writeFile(other.filePath("kept.txt"), "kept");
    model->acceptDrop({QUrl::fromLocalFile(other.filePath("kept.txt"))}, model->currentURL(),
                      FileDropAction::move);
    model->copyPendingMove();
    EXPECT_FALSE(model->pendingMoveConfirmation().has_value());
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("kept.txt")));
    EXPECT_TRUE(QFileInfo::exists(other.filePath("kept.txt")));
}

TEST_F(FileListPasteTest, WithoutATransferQueuePasteAndDropDoNothing)
{
    AppRuntime::setTransferCenter(nullptr);
    const QUrl cut = source("cut.txt");
    FilePasteboardService::shared().cut({cut});
    model->paste(false);
    model->acceptDrop({cut}, model->currentURL(), FileDropAction::move);
    QTest::qWait(50);
    EXPECT_TRUE(inSource("cut.txt"));
    EXPECT_FALSE(QFileInfo::exists(path("cut.txt")));
}

TEST_F(FileListPasteTest, DuplicateQueuesOneJobPerFolderAndTheEngineNamesTheCopies)
{
    makeFiles({"a.txt", "b.txt", "archive.tar.gz"});
    const QUrl elsewhere = source("s.txt");
    model->duplicate({});
    EXPECT_TRUE(center->jobs().isEmpty());

    blockQueue();
    model->duplicate({url("a.txt"), elsewhere, url("b.txt"), url("archive.tar.gz")});
    ASSERT_EQ(center->jobs().size(), 3);
    EXPECT_EQ(center->jobs()[1]->kind(), FileTransferProgressKind::duplicate);
    m_blockers.back()->finish();
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("a copy.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("b copy.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("archive.tar copy.gz")));
    EXPECT_TRUE(inSource("s copy.txt"));

    model->duplicate({url("a.txt")});
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("a copy 2.txt")));
}
