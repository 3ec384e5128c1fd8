#include "Infrastructure/RemoteFileSystem/S3RemoteFileSystem.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Support/Localization.h"
#include "S3TestClient.h"
#include "S3rverProcess.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>

using S3TestClient::await;
using S3TestClient::errorOf;

namespace {

const QString bucket = QStringLiteral("tp-bucket");
const QString otherBucket = QStringLiteral("tp-other");

QStringList namesOf(const QList<RemoteFileEntry>& entries)
{
    QStringList names;
    for (const RemoteFileEntry& entry : entries)
        names.append(entry.name + (entry.isDirectory ? QStringLiteral("/") : QString()));
    return names;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs the client against the S3 emulator over HTTPS. The emulator checks the access key but not
// the signature itself, which the published examples cover.
class S3RemoteFileSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new S3rverProcess;
        started = server->start({bucket, otherBucket});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(started);
        scratch = TestSupport::makeScratchDir();
        client = S3TestClient::make(server->endpoint());
        // Each test works under its own prefix, as the emulator outlives single tests.
        root =
            u'/' + bucket + u'/'
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
            + u'/';
    }

    // Stores `contents` at the remote path through the client.
    void put(const QString& remotePath, const QByteArray& contents = "x")
    {
        const QString local =
            scratch->filePath(QStringLiteral("upload-") + QString::number(++counter));
        TestSupport::writeFile(local, contents);
        await(client->uploadFile(QUrl::fromLocalFile(local), remotePath));
    }

    bool exists(const QString& remotePath) { return await(client->entryExists(remotePath)); }

    static inline S3rverProcess* server = nullptr;
    static inline bool started = false;
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<S3RemoteFileSystem> client;
    QString root;
    int counter = 0;
};

TEST_F(S3RemoteFileSystemTest, ConnectProbesTheAccountOrTheBucket)
{
    auto messages = std::make_shared<S3TestClient::Messages>();
    auto account =
        S3TestClient::make(server->endpoint(), {}, {}, QStringLiteral("S3RVER"), messages);
    await(account->connect());
    EXPECT_EQ(messages->lines,
              QStringList{L10n::format(QStringLiteral("remote.activity.s3.connecting %@"),
                                       {QStringLiteral("127.0.0.1")})});

    await(S3TestClient::make(server->endpoint(), bucket)->connect());

    const RemoteFileSystemError missing =
        errorOf(S3TestClient::make(server->endpoint(), QStringLiteral("no-such"))->connect());
    EXPECT_EQ(missing.message(), L10n::text("remote.error.s3.no_such_bucket"));

    const RemoteFileSystemError denied = errorOf(
        S3TestClient::make(server->endpoint(), {}, {}, QStringLiteral("UNKNOWN"))->connect());
    EXPECT_EQ(denied.message(), L10n::text("remote.error.s3.list_buckets_denied"));

    const RemoteFileSystemError refused = errorOf(
        S3TestClient::make(server->endpoint(), bucket, {}, QStringLiteral("UNKNOWN"))->connect());
    EXPECT_EQ(refused.errorCase(), RemoteFileSystemError::Case::authentication);
}

TEST_F(S3RemoteFileSystemTest, ListsBucketsAndFoldersFirstWithoutTheMarker)
{
    const QList<RemoteFileEntry> buckets = await(client->listDirectory(QStringLiteral("/")));
    ASSERT_EQ(buckets.size(), 2);
    for (const RemoteFileEntry& entry : buckets) {
        EXPECT_TRUE(entry.isDirectory);
        EXPECT_EQ(entry.path, u'/' + entry.name);
        EXPECT_TRUE(entry.modifiedAt.has_value());
    }

    put(root + QStringLiteral("b.txt"), "bb");
    put(root + QStringLiteral("A.txt"), "a");
    put(root + QStringLiteral("sub/c.txt"));
    await(client->createDirectory(root + QStringLiteral("Empty")));
    await(client->createDirectory(root));

    const QList<RemoteFileEntry> entries = await(client->listDirectory(root));
    EXPECT_EQ(namesOf(entries), (QStringList{"Empty/", "sub/", "A.txt", "b.txt"}));
    EXPECT_EQ(entries[1].path, root + QStringLiteral("sub/"));
    EXPECT_EQ(entries[3].path, root + QStringLiteral("b.txt"));
    EXPECT_EQ(entries[3].size, 2);
    EXPECT_TRUE(entries[3].modifiedAt.has_value());

    // The same folder without its trailing slash, and an empty one.
    EXPECT_EQ(await(client->listDirectory(root.chopped(1))), entries);
    EXPECT_TRUE(await(client->listDirectory(root + QStringLiteral("Empty/"))).isEmpty());
}

TEST_F(S3RemoteFileSystemTest, UploadAndDownloadStreamWithProgress)
{
    const QByteArray contents = randomBytes(3 * 1024 * 1024 + 17);
    const QString local = scratch->filePath(QStringLiteral("big.bin"));
    TestSupport::writeFile(local, contents);

    QList<qint64> sent;
    std::optional<qint64> sentTotal;
    await(client->uploadFile(QUrl::fromLocalFile(local), root + QStringLiteral("big.bin"),
                             [&](qint64 done, std::optional<qint64> total) {
                                 sent.append(done);
                                 sentTotal = total;
                             }));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    EXPECT_EQ(sent.last(), contents.size());
    EXPECT_EQ(sentTotal, contents.size());

    // Replaces a file that is there already.
    const QString target = scratch->filePath(QStringLiteral("down.bin"));
    TestSupport::writeFile(target, "old");
    QList<qint64> received;
    std::optional<qint64> receivedTotal;
    await(client->downloadFile(root + QStringLiteral("big.bin"), QUrl::fromLocalFile(target),
                               [&](qint64 done, std::optional<qint64> total) {
                                   received.append(done);
                                   receivedTotal = total;
                               }));
    EXPECT_EQ(readAll(target), contents);
    ASSERT_FALSE(received.isEmpty());
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_EQ(received.last(), contents.size());
    EXPECT_EQ(receivedTotal, contents.size());
}

TEST_F(S3RemoteFileSystemTest, FailedDownloadLeavesTheTargetAlone)
{
    const QString target = scratch->filePath(QStringLiteral("keep.txt"));
    TestSupport::writeFile(target, "keep");
    const RemoteFileSystemError error = errorOf(
        client->downloadFile(root + QStringLiteral("missing.txt"), QUrl::fromLocalFile(target)));
    EXPECT_EQ(error.errorCase(), RemoteFileSystemError::Case::other);
    EXPECT_EQ(readAll(target), "keep");
    EXPECT_EQ(QDir(scratch->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});

    for (const QString& path :
         {QString(), QStringLiteral("/"), u'/' + bucket, u'/' + bucket + u'/'}) {
        EXPECT_EQ(errorOf(client->downloadFile(path, QUrl::fromLocalFile(target))).message(),
                  L10n::text("remote.error.s3.bucket_required"));
        EXPECT_EQ(errorOf(client->uploadFile(QUrl::fromLocalFile(target), path)).message(),
                  L10n::text("remote.error.s3.bucket_required"));
    }
}

TEST_F(S3RemoteFileSystemTest, EmptyFilesAndUnusualKeysRoundTrip)
{
    const QString name = QStringLiteral("a b/ü & (1) ~x.txt");
    put(root + name, QByteArray());
    EXPECT_TRUE(exists(root + name));
    const QList<RemoteFileEntry> entries =
        await(client->listDirectory(root + QStringLiteral("a b")));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("ü & (1) ~x.txt"));
    EXPECT_EQ(entries[0].size, 0);

    const QString target = scratch->filePath(QStringLiteral("empty"));
    await(client->downloadFile(entries[0].path, QUrl::fromLocalFile(target)));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST_F(S3RemoteFileSystemTest, ExistenceSeesObjectsAndFolderMarkersOnly)
{
    put(root + QStringLiteral("implicit/file.txt"));
    await(client->createDirectory(root + QStringLiteral("marked/")));
    EXPECT_TRUE(exists(root + QStringLiteral("implicit/file.txt")));
    EXPECT_FALSE(exists(root + QStringLiteral("implicit/")));
    EXPECT_TRUE(exists(root + QStringLiteral("marked/")));
    EXPECT_FALSE(exists(root + QStringLiteral("nothing.txt")));
    EXPECT_FALSE(exists(u'/' + bucket));
}

TEST_F(S3RemoteFileSystemTest, DeleteAndCreateDirectoryTouchOneKey)
{
    await(client->deleteFile(root + QStringLiteral("never-there.txt")));

    await(client->createDirectory(root + QStringLiteral("new")));
    EXPECT_TRUE(exists(root + QStringLiteral("new/")));
    put(root + QStringLiteral("new/inside.txt"));
    await(client->deleteFile(root + QStringLiteral("new/")));
    EXPECT_FALSE(exists(root + QStringLiteral("new/")));
    EXPECT_TRUE(exists(root + QStringLiteral("new/inside.txt")));

    EXPECT_EQ(errorOf(client->createDirectory(u'/' + bucket)).message(),
              L10n::text("remote.error.s3.bucket_required"));
    EXPECT_EQ(errorOf(client->deleteFile(QStringLiteral("/"))).message(),
              L10n::text("remote.error.s3.bucket_required"));
}

TEST_F(S3RemoteFileSystemTest, RenamesAnObjectByCopyAndDelete)
{
    put(root + QStringLiteral("a.txt"), "payload");
    await(client->rename(root + QStringLiteral("a.txt"), root + QStringLiteral("b c.txt")));
    EXPECT_FALSE(exists(root + QStringLiteral("a.txt")));
    const QString target = scratch->filePath(QStringLiteral("b.txt"));
    await(client->downloadFile(root + QStringLiteral("b c.txt"), QUrl::fromLocalFile(target)));
    EXPECT_EQ(readAll(target), "payload");

    // Renaming onto itself keeps the object.
    await(client->rename(root + QStringLiteral("b c.txt"), root + QStringLiteral("b c.txt")));
    EXPECT_TRUE(exists(root + QStringLiteral("b c.txt")));

    const QString elsewhere = u'/' + otherBucket + QStringLiteral("/b c.txt");
    EXPECT_EQ(errorOf(client->rename(root + QStringLiteral("b c.txt"), elsewhere)).message(),
              L10n::text("remote.error.s3.bucket_required"));
    EXPECT_TRUE(exists(root + QStringLiteral("b c.txt")));
}

TEST_F(S3RemoteFileSystemTest, RenamesAFolderObjectByObjectWithProgress)
{
    await(client->createDirectory(root + QStringLiteral("src/")));
    put(root + QStringLiteral("src/one.txt"), "1");
    put(root + QStringLiteral("src/deep/two.txt"), "2");

    QList<RemoteDirectoryRenameEvent> events;
    await(client->renameDirectory(
        root + QStringLiteral("src"), root + QStringLiteral("dst"),
        [&](const RemoteDirectoryRenameEvent& event) { events.append(event); }));
    const QList<RemoteDirectoryRenameEvent> expected{{0, 3, std::nullopt},
                                                     {1, 3, QStringLiteral("src")},
                                                     {2, 3, QStringLiteral("two.txt")},
                                                     {3, 3, QStringLiteral("one.txt")}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(namesOf(await(client->listDirectory(root))), QStringList{"dst/"});
    EXPECT_EQ(namesOf(await(client->listDirectory(root + QStringLiteral("dst/")))),
              (QStringList{"deep/", "one.txt"}));
    EXPECT_TRUE(exists(root + QStringLiteral("dst/")));

    // A plain rename of a folder path goes the same way.
    await(client->rename(root + QStringLiteral("dst/"), root + QStringLiteral("again")));
    EXPECT_EQ(namesOf(await(client->listDirectory(root))), QStringList{"again/"});
}

TEST_F(S3RemoteFileSystemTest, FolderRenameRefusesBeforeTouchingAnything)
{
    put(root + QStringLiteral("a/x.txt"));
    put(root + QStringLiteral("taken/y.txt"));
    const struct {
        QString from;
        QString to;
        const char* key;
    } cases[] = {
        {root + "a", root + "a/x", "remote.error.s3.folder_into_itself"},
        {root + "a", root + "taken", "remote.error.s3.name_exists"},
        {root + "a/x", root + "a", "remote.error.s3.name_exists"},
        {root + "none", root + "fresh", "remote.error.s3.folder_not_found"},
        {u'/' + bucket, root + "fresh", "remote.error.s3.bucket_required"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf(client->renameDirectory(c.from, c.to)).message(), L10n::text(c.key))
            << c.from.toStdString() << " -> " << c.to.toStdString();
    }
    const RemoteFileSystemError crossBucket =
        errorOf(client->renameDirectory(root + "a", u'/' + otherBucket + "/a"));
    EXPECT_EQ(crossBucket.errorCase(), RemoteFileSystemError::Case::notImplemented);

    // Same prefix: nothing to do, no event.
    int events = 0;
    await(client->renameDirectory(root + "a", root + "a/", [&](const auto&) { ++events; }));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(exists(root + QStringLiteral("a/x.txt")));
}

TEST_F(S3RemoteFileSystemTest, CancelledFolderRenameStopsBetweenObjects)
{
    put(root + QStringLiteral("src/1.txt"));
    put(root + QStringLiteral("src/2.txt"));
    put(root + QStringLiteral("src/3.txt"));
    auto cancellation = std::make_shared<TransferCancellation>();
    QList<RemoteDirectoryRenameEvent> events;
    auto future = client->renameDirectory(
        root + QStringLiteral("src"), root + QStringLiteral("dst"),
        [&](const RemoteDirectoryRenameEvent& event) {
            events.append(event);
            if (event.completed == 1)
                cancellation->setFlag(true);
        },
        cancellation);
    EXPECT_THROW(await(future), FileTransferError);
    EXPECT_EQ(events.size(), 2);
    EXPECT_TRUE(exists(root + QStringLiteral("dst/1.txt")));
    EXPECT_TRUE(exists(root + QStringLiteral("src/2.txt")));
    EXPECT_FALSE(exists(root + QStringLiteral("dst/2.txt")));
}

TEST_F(S3RemoteFileSystemTest, DisconnectLeavesTheClientUsable)
{
    await(client->disconnect());
    await(client->disconnect());
    put(root + QStringLiteral("after.txt"));
    EXPECT_TRUE(exists(root + QStringLiteral("after.txt")));
}
