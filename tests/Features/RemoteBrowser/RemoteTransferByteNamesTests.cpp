// Names that are not valid UTF-8, and valid ones that look like the app's text form of such bytes,
// through the remote tab's transfer engine and the clients, against each real server: upload,
// folder upload, the listing, download into a folder so named, folder download, folder rename,
// rename, a new folder, a move into it, its listing and delete, each result checked by its bytes on
// the server's disk and on the local one.

#include "Features/RemoteBrowser/ViewModels/RemoteTransferService.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Domain/Support/Utf8Sequence.h"
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/S3TestClient.h"
#include "Infrastructure/RemoteFileSystem/S3rverProcess.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/ByteNames.h"
#include "Support/ProftpdServer.h"
#include "Support/PureFtpdServer.h"
#include "Support/RcloneSftpServer.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"
#include "Support/VsftpdServer.h"

#include <QScopeGuard>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Level = RemoteActivityLog::Level;

struct RemoteName {
    const char* label;
    QByteArray bytes;

    bool operator==(const RemoteName&) const = default;
};

const QList<RemoteName>& remoteNames()
{
    static const QList<RemoteName> names = {
        {"a lone byte", "caf\xE9.txt"},
        {"a run of bytes", "\x80\xFF\xFE.bin"},
        {"a valid name holding U+EF80 and U+EFFF", "\xEE\xBE\x80-\xEE\xBF\xBF.txt"},
        {"the literal text caf\\xE9.txt", "caf\\xE9.txt"},
        {"valid UTF-8 beside them", "r\xC3\xA9sum\xC3\xA9.txt"},
        {"a backslash", "a\\b.txt"},
        {"a newline", "two\nlines.txt"},
    };
    return names;
}

const QByteArray folderName = "folder\xE9";

QByteArray contentsOf(const QByteArray& name)
{
    return "contents of " + name.toHex();
}

// An object key is text: the S3 client reads a name's stray bytes as ISO Latin-1.
QByteArray asKey(const QByteArray& name)
{
    QString text;
    for (qsizetype at = 0; at < name.size();) {
        if (const std::optional<Utf8Sequence> sequence = utf8SequenceAt(name, at)) {
            text += QString::fromUtf8(name.sliced(at, sequence->length));
            at += sequence->length;
        } else {
            text += QChar(char16_t(static_cast<unsigned char>(name[at++])));
        }
    }
    return text.toUtf8();
}

// One server as the table sees it.
struct NamesServer {
    std::shared_ptr<RemoteFileSystem> client;
    // The remote folder the rows go to, made by the table, and where the server keeps it.
    QString remoteFolder;
    QByteArray folderOnDisk;
    // What the server adds to a stored file's name on its disk.
    QByteArray fileSuffixOnDisk;
    // The name the server stores for a local name.
    std::function<QByteArray(const QByteArray&)> stored = [](const QByteArray& name) {
        return name;
    };
    // Names the server refuses by its own rules, or the protocol cannot send (FTP commands are
    // lines); the refusal must be told.
    std::function<bool(const QByteArray&)> refuses = [](const QByteArray&) { return false; };
    // Folder names below which the server itself loses names: what it lists and removes there
    // is not looked at.
    std::function<bool(const QByteArray&)> losesBelow = [](const QByteArray&) { return false; };

    // Where the server keeps the file at `relative` (stored names joined by "/") in the folder.
    QByteArray fileOnDisk(const QByteArray& relative) const
    {
        return folderOnDisk + '/' + relative + fileSuffixOnDisk;
    }
};

bool holdsLineBreak(const QByteArray& name)
{
    return name.contains('\n');
}

RemoteTransferService::Timings namesTimings()
{
    RemoteTransferService::Timings timings;
    for (auto& pause : timings.retryPauses)
        pause = std::chrono::milliseconds(1);
    timings.afterFile = timings.beforeRetryPass = timings.afterRetryEntry =
        std::chrono::milliseconds(0);
    return timings;
}

struct NamesBatch {
    QStringList lines;
    FileTransferProgress progress;

    RemoteTransferService::LogHandler logger()
    {
        return [this](const QString& message, Level) { lines.append(message); };
    }
};

template <typename T> T result(QFuture<T> future)
{
    EXPECT_TRUE(RemoteBrowserTestSupport::await(future, 120'000));
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

QString text(const QByteArray& bytes)
{
    return FileNameBytes::toText(bytes);
}

void runTable(const NamesServer& server)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QByteArray local = FileNameBytes::fromText(scratch->path());
    // QTemporaryDir cannot reach names that are not valid UTF-8.
    const auto cleanup = qScopeGuard([&] {
        for (const QByteArray& made : ByteNames::entries(local))
            ByteNames::removeTree(local + '/' + made);
        ByteNames::removeTree(server.folderOnDisk);
    });
    QList<RemoteName> rows;
    for (const RemoteName& name : remoteNames()) {
        if (!server.refuses(name.bytes))
            rows.append(name);
    }
    const bool refusesSome = rows.size() < remoteNames().size();
    ASSERT_EQ(::mkdir(local + "/files", 0700), 0);
    ASSERT_EQ(::mkdir(local + '/' + folderName, 0700), 0);
    for (const RemoteName& name : remoteNames()) {
        ASSERT_TRUE(ByteNames::writeRaw(local + "/files/" + name.bytes, contentsOf(name.bytes)));
        ASSERT_TRUE(ByteNames::writeRaw(local + '/' + folderName + '/' + name.bytes,
                                        contentsOf(name.bytes)));
    }
    result(server.client->createDirectory(server.remoteFolder));
    RemoteTransferService engine(namesTimings());

    // Each file as a drop from another program names it (its bytes percent-encoded), and the
    // folder as the app's own list does. A valid name holding the code points the app carries
    // bytes in is named by the app's own URL: from outside it reads as carried bytes
    // (FileNameBytes::localPath).
    QList<RemoteTransferService::UploadItem> uploads;
    for (const RemoteName& name : remoteNames()) {
        const QString path = text(local + "/files/" + name.bytes);
        uploads.append({FileNameBytes::carriesBytes(QString::fromUtf8(name.bytes))
                            ? QUrl::fromLocalFile(path)
                            : FileNameBytes::externalUrl(path),
                        false});
    }
    uploads.append({QUrl::fromLocalFile(text(local + '/' + folderName)), true});
    NamesBatch up;
    result(engine.executeUpload(server.client, uploads, server.remoteFolder, &up.progress, {},
                                up.logger()));
    const qsizetype files = 2 * remoteNames().size();
    const qsizetype refused = 2 * (remoteNames().size() - rows.size());
    EXPECT_TRUE(up.lines.contains(
        refusesSome ? L10n::format("remote.activity.batch.partial %lld %lld",
                                   {QString::number(files - refused), QString::number(refused)})
                    : L10n::format("remote.activity.batch.done %lld", {QString::number(files)})))
        << up.lines.join(u'\n').toStdString();
    for (const RemoteName& name : remoteNames()) {
        SCOPED_TRACE(name.label);
        const QByteArray stored = server.stored(name.bytes);
        const QByteArray inFolder = server.stored(folderName) + '/' + stored;
        if (!rows.contains(name)) {
            EXPECT_FALSE(ByteNames::existsRaw(server.fileOnDisk(stored)));
            EXPECT_FALSE(ByteNames::existsRaw(server.fileOnDisk(inFolder)));
            continue;
        }
        EXPECT_EQ(ByteNames::readRaw(server.fileOnDisk(stored)), contentsOf(name.bytes));
        EXPECT_EQ(ByteNames::readRaw(server.fileOnDisk(inFolder)), contentsOf(name.bytes));
    }

    // The listing names each row by its own bytes, the valid names beside the others too.
    const QList<RemoteFileEntry> listed = result(server.client->listDirectory(server.remoteFolder));
    QStringList expected{text(server.stored(folderName))};
    for (const RemoteName& name : rows)
        expected.append(text(server.stored(name.bytes)));
    QStringList names;
    for (const RemoteFileEntry& entry : listed) {
        names.append(entry.name);
        const QString path = RemoteTransferService::joinRemote(server.remoteFolder, entry.name);
        // An S3 folder is a prefix.
        EXPECT_TRUE(entry.path == path || (entry.isDirectory && entry.path == path + u'/'))
            << entry.path.toStdString();
    }
    expected.sort();
    names.sort();
    EXPECT_EQ(names, expected);

    const auto entryFor = [&](const QByteArray& storedName) -> std::optional<RemoteFileEntry> {
        for (const RemoteFileEntry& entry : listed) {
            if (entry.name == text(storedName))
                return entry;
        }
        ADD_FAILURE() << "not listed: " << storedName.toHex().toStdString();
        return std::nullopt;
    };

    // Each row downloads into a local folder of its own name, and the folder as a whole.
    ASSERT_EQ(::mkdir(local + "/into", 0700), 0);
    for (const RemoteName& name : rows) {
        SCOPED_TRACE(name.label);
        const QByteArray stored = server.stored(name.bytes);
        const std::optional<RemoteFileEntry> entry = entryFor(stored);
        if (!entry)
            continue;
        const QByteArray into = local + "/into/" + name.bytes;
        ASSERT_EQ(::mkdir(into.constData(), 0700), 0);
        NamesBatch down;
        result(engine.executeDownload(server.client, {{entry->path, entry->name, false}},
                                      QUrl::fromLocalFile(text(into)), &down.progress, {},
                                      down.logger()));
        EXPECT_EQ(ByteNames::entries(into), QList<QByteArray>{stored});
        EXPECT_EQ(ByteNames::readRaw(into + '/' + stored), contentsOf(name.bytes));
    }
    if (const std::optional<RemoteFileEntry> folder = entryFor(server.stored(folderName))) {
        ASSERT_EQ(::mkdir(local + "/tree", 0700), 0);
        NamesBatch down;
        result(engine.executeDownload(server.client, {{folder->path, folder->name, true}},
                                      QUrl::fromLocalFile(text(local + "/tree")), &down.progress,
                                      {}, down.logger()));
        for (const RemoteName& name : rows)
            EXPECT_EQ(ByteNames::readRaw(local + "/tree/" + server.stored(folderName) + '/'
                                         + server.stored(name.bytes)),
                      contentsOf(name.bytes))
                << name.label;
        // Renamed as a whole, as the tab renames a folder (S3 moves each object of its prefix).
        const QString renamed =
            RemoteTransferService::joinRemote(server.remoteFolder, folder->name + ".renamed");
        result(server.client->renameDirectory(folder->path, renamed));
        for (const RemoteName& name : rows) {
            SCOPED_TRACE(name.label);
            const QByteArray stored = server.stored(name.bytes);
            EXPECT_FALSE(
                ByteNames::existsRaw(server.fileOnDisk(server.stored(folderName) + '/' + stored)));
            EXPECT_EQ(ByteNames::readRaw(
                          server.fileOnDisk(server.stored(folderName) + ".renamed/" + stored)),
                      contentsOf(name.bytes));
        }
    }

    // Each row is renamed beside itself, moved into a new folder named after it, listed there,
    // and deleted with that folder.
    const auto namesIn = [&](const QString& folder) {
        QStringList found;
        for (const RemoteFileEntry& entry : result(server.client->listDirectory(folder)))
            found.append(entry.name);
        return found;
    };
    for (const RemoteName& name : rows) {
        SCOPED_TRACE(name.label);
        const QByteArray stored = server.stored(name.bytes);
        const std::optional<RemoteFileEntry> entry = entryFor(stored);
        if (!entry)
            continue;
        const QString moved =
            RemoteTransferService::joinRemote(server.remoteFolder, entry->name + ".moved");
        result(server.client->rename(entry->path, moved));
        EXPECT_FALSE(ByteNames::existsRaw(server.fileOnDisk(stored)));
        EXPECT_EQ(ByteNames::readRaw(server.fileOnDisk(stored + ".moved")), contentsOf(name.bytes));

        const QString folder =
            RemoteTransferService::joinRemote(server.remoteFolder, entry->name + ".d");
        result(server.client->createDirectory(folder));
        EXPECT_TRUE(namesIn(server.remoteFolder).contains(entry->name + ".d"));
        const QString inside = RemoteTransferService::joinRemote(folder, entry->name);
        result(server.client->rename(moved, inside));
        EXPECT_FALSE(ByteNames::existsRaw(server.fileOnDisk(stored + ".moved")));
        EXPECT_EQ(ByteNames::readRaw(server.fileOnDisk(stored + ".d/" + stored)),
                  contentsOf(name.bytes));
        if (server.losesBelow(name.bytes))
            continue;
        EXPECT_EQ(namesIn(folder), QStringList{entry->name});

        result(server.client->deleteFile(inside));
        EXPECT_FALSE(ByteNames::existsRaw(server.fileOnDisk(stored + ".d/" + stored)));
        // An S3 folder is the prefix of its marker object.
        result(server.client->deleteFile(folder + (server.fileSuffixOnDisk.isEmpty() ? "" : "/")));
        EXPECT_FALSE(namesIn(server.remoteFolder).contains(entry->name + ".d"));
    }
}

std::shared_ptr<SFTPRemoteFileSystem> sftpClient(int port, const QString& user,
                                                 const QString& password,
                                                 const QString& fingerprint,
                                                 const QString& hostKeysPath)
{
    auto hostKeys = std::make_shared<HostKeyStore>(hostKeysPath);
    hostKeys->verify("127.0.0.1", port, fingerprint, "ssh-ed25519").waitForFinished();
    auto client = std::make_shared<SFTPRemoteFileSystem>("127.0.0.1", port, user, password,
                                                         RemoteServerMessageHandler{}, hostKeys);
    client->connect().waitForFinished();
    return client;
}

std::shared_ptr<FTPRemoteFileSystem>
ftpClient(int port, const char* user, const char* password,
          const QSslCertificate& certificate = QSslCertificate())
{
    FTPClientOptions options;
    const bool tls = !certificate.isNull();
    if (tls)
        options.additionalCaCertificates = {certificate};
    auto client = std::make_shared<FTPRemoteFileSystem>(
        tls ? FTPRemoteFileSystem::Variant::ftps : FTPRemoteFileSystem::Variant::ftp, "127.0.0.1",
        port, user, password, RemoteServerMessageHandler{}, options);
    client->connect().waitForFinished();
    return client;
}

} // namespace

TEST(RemoteTransferByteNames, OpenSshServer)
{
    SshdTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const auto keys = TestSupport::makeScratchDir();
    const QString folder =
        server.userHome() + "/tp-names-" + QUuid::createUuid().toString(QUuid::Id128);
    NamesServer table;
    table.client = sftpClient(server.port(), SshdTestServer::userName, SshdTestServer::password,
                              server.hostKeyFingerprint(), keys->filePath("hostkeys.json"));
    table.remoteFolder = folder;
    table.folderOnDisk = folder.toUtf8();
    runTable(table);
    table.client->disconnect().waitForFinished();
}

TEST(RemoteTransferByteNames, RcloneSftpServer)
{
    RcloneSftpServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const auto keys = TestSupport::makeScratchDir();
    NamesServer table;
    table.client = sftpClient(server.port(), RcloneSftpServer::userName, RcloneSftpServer::password,
                              server.hostKeyFingerprint(), keys->filePath("hostkeys.json"));
    table.remoteFolder = "/names";
    table.folderOnDisk = (server.rootPath() + table.remoteFolder).toUtf8();
    // Below a folder whose name holds a line feed, rclone lists "\n" in names as U+240A and
    // finds no file to remove, though it moves one there by its bytes.
    table.losesBelow = holdsLineBreak;
    runTable(table);
    table.client->disconnect().waitForFinished();
}

TEST(RemoteTransferByteNames, VsftpdOverFtpAndFtps)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "FTPS" : "FTP");
        VsftpdServer server(tls);
        ASSERT_TRUE(server.isRunning());
        NamesServer table;
        table.client = ftpClient(server.port(), VsftpdServer::user, VsftpdServer::password,
                                 server.certificate());
        table.remoteFolder = "/names";
        table.folderOnDisk = (server.rootPath() + table.remoteFolder).toUtf8();
        table.refuses = holdsLineBreak;
        runTable(table);
        table.client->disconnect().waitForFinished();
    }
}

TEST(RemoteTransferByteNames, PureFtpdServer)
{
    PureFtpdServer server;
    ASSERT_TRUE(server.isRunning());
    NamesServer table;
    table.client = ftpClient(server.port(), PureFtpdServer::user, PureFtpdServer::password);
    table.remoteFolder = "/names";
    table.folderOnDisk = (server.rootPath() + table.remoteFolder).toUtf8();
    // Pure-FTPd refuses backslashes in names ("Prohibited file name").
    table.refuses = [](const QByteArray& name) {
        return holdsLineBreak(name) || name.contains('\\');
    };
    runTable(table);
    table.client->disconnect().waitForFinished();
}

// ProFTPD reads its control connection as Telnet: the 0xFF of "\x80\xFF\xFE.bin" goes out doubled.
TEST(RemoteTransferByteNames, ProftpdOverFtpAndFtps)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "FTPS" : "FTP");
        ProftpdServer server(tls);
        ASSERT_TRUE(server.isRunning());
        NamesServer table;
        table.client = ftpClient(server.port(), ProftpdServer::user, ProftpdServer::password,
                                 server.certificate());
        table.remoteFolder = "/names";
        table.folderOnDisk = server.rootPath() + table.remoteFolder.toUtf8();
        table.refuses = holdsLineBreak;
        runTable(table);
        table.client->disconnect().waitForFinished();
    }
}

TEST(RemoteTransferByteNames, S3Emulator)
{
    S3rverProcess server;
    ASSERT_TRUE(server.start({"names"}));
    NamesServer table;
    table.client = S3TestClient::make(server.endpoint(), "names");
    result(table.client->connect());
    table.remoteFolder = "/names/up";
    table.folderOnDisk = (server.dataPath() + "/names/up").toUtf8();
    table.fileSuffixOnDisk = "._S3rver_object";
    table.stored = asKey;
    runTable(table);
}
