#include "Features/DragAndDrop/ViewModels/DropController.h"

#include "Common/Utilities/DragModifierResolver.h"
#include "Common/Utilities/LocalFileMimeData.h"
#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"

#include "Domain/Support/Localization.h"

#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Features/Tabs/ViewModels/TabDragPayload.h"
#include "Support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Op = DropDecision::Operation;
using Target = DropRequest::Target;

// Offers the remote marker and a file URL that, like a remote row's, would be made on request;
// counts every request.
class LazyRemoteData : public QMimeData {
public:
    mutable int requests = 0;
    QStringList formats() const override
    {
        return {QString::fromLatin1(RemoteDragSession::markerMimeType),
                QStringLiteral("text/uri-list")};
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        ++requests;
        return QVariant(QList<QVariant>{QUrl::fromLocalFile("/tmp/downloaded.txt")});
    }
};

QMimeData* files(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

QMimeData* text(const QString& content)
{
    auto* data = new QMimeData;
    data->setText(content);
    return data;
}

QMimeData* foreignType()
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), "rows");
    return data;
}

class DropControllerTest : public ::testing::Test {
protected:
    void TearDown() override { RemoteDragSession::shared().setActive(std::nullopt); }

    static void holdRemoteSession()
    {
        RemoteDragSession::shared().setActive(
            RemoteDragSession::Active{QUuid::createUuid(), {}, nullptr,
                                      QDateTime::currentDateTimeUtc(), nullptr});
    }
};

} // namespace

TEST_F(DropControllerTest, DecidesEveryTargetAndPayloadKind)
{
    const QUrl folder = QUrl::fromLocalFile("/data/target");
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    struct Case {
        const char* name;
        std::function<QMimeData*()> data;
        Target target;
        QUrl destination;
        Qt::DropActions actions;
        Qt::KeyboardModifiers modifiers;
        bool fromThisProcess;
        bool remoteSession;
        Op operation;
        Qt::DropAction action;
    };
    const QList<Case> cases = {
        {"files move", [] { return files({"/data/a.txt", "/data/b"}); }, Target::localFolder,
         folder, all, Qt::NoModifier, true, false, Op::transferFiles, Qt::MoveAction},
        {"alt copies", [] { return files({"/data/a.txt"}); }, Target::localFolder, folder, all,
         Qt::AltModifier, false, false, Op::transferFiles, Qt::CopyAction},
        {"copy-only source", [] { return files({"/data/a.txt"}); }, Target::localFolder, folder,
         Qt::CopyAction, Qt::NoModifier, false, false, Op::transferFiles, Qt::CopyAction},
        {"move into own folder", [] { return files({"/data/target/a.txt"}); },
         Target::localFolder, folder, all, Qt::NoModifier, true, false, Op::none,
         Qt::IgnoreAction},
        {"alt copy into own folder", [] { return files({"/data/target/a.txt"}); },
         Target::localFolder, folder, all, Qt::AltModifier, true, false, Op::transferFiles,
         Qt::CopyAction},
        {"folder onto itself", [] { return files({"/data/target"}); }, Target::localFolder,
         folder, all, Qt::AltModifier, true, false, Op::none, Qt::IgnoreAction},
        {"folder into its child", [] { return files({"/data"}); }, Target::localFolder, folder,
         all, Qt::NoModifier, true, false, Op::none, Qt::IgnoreAction},
        {"remote rows of this process", [] { return new LazyRemoteData; }, Target::localFolder,
         folder, Qt::CopyAction, Qt::NoModifier, true, true, Op::downloadRemote, Qt::CopyAction},
        {"remote marker from elsewhere", [] { return new LazyRemoteData; }, Target::localFolder,
         folder, Qt::CopyAction, Qt::NoModifier, false, true, Op::none, Qt::IgnoreAction},
        {"remote marker without session", [] { return new LazyRemoteData; },
         Target::localFolder, folder, Qt::CopyAction, Qt::NoModifier, true, false, Op::none,
         Qt::IgnoreAction},
        {"remote onto remote", [] { return new LazyRemoteData; }, Target::remoteFolder, QUrl(),
         Qt::CopyAction, Qt::NoModifier, true, true, Op::none, Qt::IgnoreAction},
        {"remote onto deck", [] { return new LazyRemoteData; }, Target::bookmarks, QUrl(),
         Qt::CopyAction, Qt::NoModifier, true, true, Op::none, Qt::IgnoreAction},
        {"files upload", [] { return files({"/data/a.txt"}); }, Target::remoteFolder, QUrl(), all,
         Qt::NoModifier, true, false, Op::uploadFiles, Qt::CopyAction},
        {"files bookmarked as links", [] { return files({"/data/a.txt"}); }, Target::bookmarks,
         QUrl(), all, Qt::NoModifier, false, false, Op::bookmarkFiles, Qt::LinkAction},
        {"bookmarked, never moved", [] { return files({"/data/a.txt"}); }, Target::bookmarks,
         QUrl(), Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, false, false,
         Op::bookmarkFiles, Qt::CopyAction},
        {"raw text", [] { return text("hello"); }, Target::localFolder, folder, all,
         Qt::NoModifier, false, false, Op::writeData, Qt::CopyAction},
        {"raw text on the deck", [] { return text("hello"); }, Target::bookmarks, QUrl(), all,
         Qt::NoModifier, false, false, Op::none, Qt::IgnoreAction},
        {"tab payload", [] { return TabDragPayload{QUuid::createUuid(), "left"}.toMimeData(); },
         Target::localFolder, folder, Qt::MoveAction, Qt::NoModifier, true, false, Op::none,
         Qt::IgnoreAction},
        {"foreign in-process type", [] { return foreignType(); }, Target::localFolder, folder,
         all, Qt::NoModifier, true, false, Op::none, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        RemoteDragSession::shared().setActive(std::nullopt);
        if (c.remoteSession)
            holdRemoteSession();
        std::unique_ptr<QMimeData> data(c.data());
        const DropRequest request = DropRequest::read(data.get(), c.target, c.destination,
                                                      c.actions, c.modifiers, c.fromThisProcess);
        const DropDecision decision = DropController::decide(request);
        EXPECT_EQ(decision.operation, c.operation) << c.name;
        EXPECT_EQ(decision.action, c.action) << c.name;
        if (decision.accepted()) {
            EXPECT_TRUE(DropController::carriesUsable(request)) << c.name;
        }
    }
}

// Each item is judged by its own file system: without a key the items on the destination's
// move and the others are copied, in one drop, and the cursor says Copy when any is copied.
TEST_F(DropControllerTest, FilesAreMovedCopiedOrLinkedByTheKeysAndEachItemsFileSystem)
{
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    using F = FileDropAction;
    enum Volumes { same, other, both };
    struct Case {
        Qt::KeyboardModifiers modifiers;
        Volumes volumes;
        Qt::DropActions sourceActions;
        F fileAction;
        Qt::DropAction cursor;
    };
    const Case cases[] = {
        {Qt::NoModifier, same, all, F::move, Qt::MoveAction},
        {Qt::NoModifier, other, all, F::copy, Qt::CopyAction},
        {Qt::NoModifier, both, all, F::moveWithinFileSystem, Qt::CopyAction},
        {ctrl, same, all, F::copy, Qt::CopyAction},
        {ctrl, both, all, F::copy, Qt::CopyAction},
        {shift, same, all, F::move, Qt::MoveAction},
        {shift, other, all, F::move, Qt::MoveAction},
        {shift, both, all, F::move, Qt::MoveAction},
        {ctrl | shift, same, all, F::link, Qt::LinkAction},
        {ctrl | shift, both, all, F::link, Qt::LinkAction},
        {Qt::AltModifier, same, all, F::copy, Qt::CopyAction},
        {Qt::AltModifier, other, all, F::copy, Qt::CopyAction},
        {Qt::NoModifier, same, Qt::CopyAction, F::copy, Qt::CopyAction},
        {Qt::NoModifier, both, Qt::CopyAction, F::copy, Qt::CopyAction},
        {shift, other, Qt::CopyAction | Qt::LinkAction, F::copy, Qt::CopyAction},
        {ctrl | shift, same, Qt::CopyAction | Qt::MoveAction, F::copy, Qt::CopyAction},
    };
    std::unique_ptr<QMimeData> data(files({"/data/a.txt", "/data/b.txt"}));
    for (const Case& c : cases) {
        DropRequest request =
            DropRequest::read(data.get(), Target::localFolder, QUrl::fromLocalFile("/data/target"),
                              c.sourceActions, c.modifiers, false);
        request.anyOnDestinationVolume = c.volumes != other;
        request.anyOnOtherVolume = c.volumes != same;
        const DropDecision decision = DropController::decide(request);
        const auto label = [&] {
            return QString("modifiers %1, file systems %2, source actions %3")
                .arg(int(c.modifiers))
                .arg(int(c.volumes))
                .arg(int(c.sourceActions))
                .toStdString();
        };
        EXPECT_EQ(decision.operation, Op::transferFiles) << label();
        EXPECT_EQ(decision.fileAction, c.fileAction) << label();
        EXPECT_EQ(decision.action, c.cursor) << label();
        // What the drop reports back never lets a source remove what the app moves itself.
        QList<F> handed;
        const DropDecision done = DropController::perform(
            request, data.get(),
            {[&](const QList<QUrl>&, const QUrl&, F action) { handed << action; }, {}, {}, {}});
        EXPECT_EQ(handed, QList<F>{c.fileAction}) << label();
        EXPECT_NE(done.action, Qt::MoveAction) << label();
    }
}

// One drag read on every pointer move: the verdict follows the target across file systems and
// into the files' own folders, for the app's own drag and for another program's, whose drop
// data may be one object that the next drag gives other files.
TEST_F(DropControllerTest, ADragKeepsTheRightVerdictAsTheTargetChangesFileSystem)
{
    QTemporaryDir home;
    QTemporaryDir shm(QStringLiteral("/dev/shm/tp-verdict-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    if (!shm.isValid()
        || DragModifierResolver::isSameVolume(QUrl::fromLocalFile(shm.path()),
                                              QUrl::fromLocalFile(home.path())))
        GTEST_SKIP() << "needs a second file system at /dev/shm";
    const auto at = [](const QTemporaryDir& root, const char* name) {
        return QUrl::fromLocalFile(root.filePath(name));
    };
    const QList<QUrl> homeItems = {at(home, "items/a.txt"), at(home, "items/inner")};
    const QList<QUrl> shmItems = {at(shm, "items/a.txt")};
    struct Move {
        QUrl target;
        Op operation;
        Qt::DropAction action;
    };
    const QList<Move> homeMoves = {
        {at(home, "near"), Op::transferFiles, Qt::MoveAction},
        {at(shm, "far"), Op::transferFiles, Qt::CopyAction},
        {at(home, "near"), Op::transferFiles, Qt::MoveAction},
        {at(home, "items"), Op::none, Qt::IgnoreAction},
        {at(home, "items/inner/deeper"), Op::none, Qt::IgnoreAction},
        {at(shm, "near"), Op::transferFiles, Qt::CopyAction},
        {at(shm, "items"), Op::transferFiles, Qt::CopyAction},
    };
    const QList<Move> shmMoves = {
        {at(shm, "far"), Op::transferFiles, Qt::MoveAction},
        {at(home, "near"), Op::transferFiles, Qt::CopyAction},
        {at(shm, "items"), Op::none, Qt::IgnoreAction},
    };
    const auto drag = [](const QMimeData& data, const QList<Move>& moves, const char* kind) {
        for (const Move& move : moves) {
            const DropDecision decision = DropController::decide(
                DropRequest::read(&data, Target::localFolder, move.target,
                                  Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, true));
            const std::string label = kind + (" over " + move.target.toLocalFile().toStdString());
            EXPECT_EQ(decision.operation, move.operation) << label;
            EXPECT_EQ(decision.action, move.action) << label;
        }
    };
    drag(LocalFileMimeData(homeItems), homeMoves, "the app's drag from home");
    drag(LocalFileMimeData(shmItems), shmMoves, "the app's drag from /dev/shm");
    QMimeData reused;
    reused.setUrls(homeItems);
    drag(reused, homeMoves, "another program's drag from home");
    reused.setUrls(shmItems);
    drag(reused, shmMoves, "the next drag, from /dev/shm");
}

// A drop onto the Trash, or a folder in it, trashes the items whatever the keys; what is in the
// Trash already is not trashed again, and nothing else enters it.
TEST_F(DropControllerTest, FilesDroppedOnTheTrashGoToTheTrash)
{
    const FreedesktopTrash trash;
    QDir().mkpath(trash.homeTrashPath() + "/files/Old folder");
    QDir().mkpath(trash.homeTrashPath() + "/info");
    const QString items = trash.homeTrashPath() + "/files";
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    for (const QString& destination : {items, items + "/Old folder"}) {
        for (Qt::KeyboardModifiers keys :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
              Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
            std::unique_ptr<QMimeData> data(files({"/data/a.txt", items + "/b.txt"}));
            const DropDecision decision = DropController::decide(
                DropRequest::read(data.get(), Target::localFolder,
                                  QUrl::fromLocalFile(destination), all, keys, false));
            EXPECT_EQ(decision.fileAction, FileDropAction::moveToTrash) << destination.toStdString();
            EXPECT_EQ(decision.action, Qt::MoveAction);
            EXPECT_EQ(decision.sources, QList<QUrl>{QUrl::fromLocalFile("/data/a.txt")});
        }
        std::unique_ptr<QMimeData> trashed(files({items + "/b.txt"}));
        EXPECT_FALSE(DropController::decide(
                         DropRequest::read(trashed.get(), Target::localFolder,
                                           QUrl::fromLocalFile(destination), all,
                                           Qt::NoModifier, true))
                         .accepted());
        // A download or written content would enter the Trash without a record.
        holdRemoteSession();
        for (QMimeData* other : {static_cast<QMimeData*>(new LazyRemoteData), text("hello")}) {
            std::unique_ptr<QMimeData> owned(other);
            EXPECT_FALSE(DropController::decide(
                             DropRequest::read(owned.get(), Target::localFolder,
                                               QUrl::fromLocalFile(destination), all,
                                               Qt::NoModifier, true))
                             .accepted());
        }
        RemoteDragSession::shared().setActive(std::nullopt);
    }
    // A folder that only looks like a Trash is an ordinary folder.
    std::unique_ptr<QMimeData> data(files({"/data/a.txt"}));
    EXPECT_EQ(DropController::decide(DropRequest::read(data.get(), Target::localFolder,
                                                       QUrl::fromLocalFile("/data/.Trash-0/files"),
                                                       all, Qt::NoModifier, false))
                  .fileAction,
              FileDropAction::move);
}

TEST(DropFileSystems, TheMountHoldingEachPathDecides)
{
    const QList<MountEntry> mounts = MountTable::parse(
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "30 28 254:2 / /home rw - xfs /dev/vdb1 rw\n"
        "31 30 8:17 / /home/ann/USB rw - vfat /dev/sdb1 rw\n"
        "32 30 254:2 /ann/shared /srv/shared rw - xfs /dev/vdb1 rw\n"
        "33 30 0:50 / /home/ann/USB rw - fuse.sshfs host:/ rw\n");
    struct Case {
        const char* source;
        const char* destination;
        bool same;
    } cases[] = {
        {"/home/ann/a.txt", "/home/ann/Documents", true},
        {"/home/ann/a.txt", "/tmp", false},
        {"/home/ann/a.txt", "/home/ann/USB/photos", false},
        {"/home/ann/USBstick/a.txt", "/home/ann", true},
        {"/home/ann/a.txt", "/srv/shared", true}, // a bind mount of the same device
        {"/etc/hosts", "/", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragModifierResolver::isSameVolume(QUrl::fromLocalFile(c.source),
                                                     QUrl::fromLocalFile(c.destination), mounts),
                  c.same)
            << c.source << " -> " << c.destination;
    }
    // The later of two mounts on one point hides the earlier one.
    EXPECT_EQ(MountTable::mountOf(mounts, "/home/ann/USB/x")->fileSystemType, "fuse.sshfs");
    EXPECT_FALSE(MountTable::mountOf({}, "/home").has_value());
    EXPECT_TRUE(DragModifierResolver::isSameVolume(QUrl::fromLocalFile("/a"),
                                                   QUrl::fromLocalFile("/b"), {}));
}

TEST_F(DropControllerTest, ReadingARemoteDragNeverAsksForItsFiles)
{
    LazyRemoteData data;
    RemoteDragSession::shared().setActive(RemoteDragSession::Active{
        QUuid::createUuid(), {}, nullptr, QDateTime::currentDateTimeUtc(), &data});
    for (Target target : {Target::localFolder, Target::remoteFolder, Target::bookmarks}) {
        const DropRequest request = DropRequest::read(&data, target, QUrl::fromLocalFile("/data"),
                                                      Qt::CopyAction, Qt::NoModifier, true);
        DropController::carriesUsable(request);
        DropController::decide(request);
        DropController::perform(request, &data, {});
    }
    EXPECT_EQ(data.requests, 0);
    // The local drop took the session although its tab was gone; nothing is left behind.
    EXPECT_FALSE(RemoteDragSession::shared().active());
}

TEST_F(DropControllerTest, DroppedTextAndImagesBecomeNewFilesWithoutReplacingAny)
{
    auto dir = TestSupport::makeScratchDir();
    const QUrl folder = QUrl::fromLocalFile(dir->path());
    const QString textName = L10n::text("drop.data.text_name");
    TestSupport::writeFile(dir->filePath(textName + ".txt"), "keep me");
    std::unique_ptr<QMimeData> note(text("hello"));
    const DropRequest request = DropRequest::read(note.get(), Target::localFolder, folder,
                                                  Qt::CopyAction, Qt::NoModifier, false);
    EXPECT_EQ(DropController::perform(request, note.get(), {}).operation, Op::writeData);
    EXPECT_EQ(DropController::perform(request, note.get(), {}).operation, Op::writeData);

    QFile kept(dir->filePath(textName + ".txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    QFile second(dir->filePath(textName + " 2.txt"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), "hello");
    EXPECT_TRUE(QFile::exists(dir->filePath(textName + " 3.txt")));

    QMimeData picture;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture.setImageData(image);
    DropController::perform(
        DropRequest::read(&picture, Target::localFolder, folder, Qt::CopyAction, Qt::NoModifier,
                          false),
        &picture, {});
    EXPECT_FALSE(QImage(dir->filePath(L10n::text("drop.data.image_name") + ".png")).isNull());

    // A folder that has gone meanwhile: the drop fails with a message and writes nothing.
    QString shown;
    const DropDecision failed = DropController::perform(
        DropRequest::read(note.get(), Target::localFolder,
                          QUrl::fromLocalFile(dir->filePath("gone")), Qt::CopyAction,
                          Qt::NoModifier, false),
        note.get(), {{}, {}, {}, [&](const QString& message) { shown = message; }});
    EXPECT_FALSE(failed.accepted());
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("gone")));
}
