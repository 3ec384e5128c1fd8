#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"

#include "Domain/Models/RemoteFileSystemError.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Support/RefusingPort.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Level = RemoteActivityLog::Level;

struct ServerMessages {
    void add(const QString& message, Level level)
    {
        std::lock_guard lock(mutex);
        lines.append({message, level});
    }
    bool contains(const QString& text, Level level) const
    {
        std::lock_guard lock(mutex);
        for (const auto& [message, lineLevel] : lines) {
            if (lineLevel == level && message.contains(text))
                return true;
        }
        return false;
    }
    int count(const QString& prefix) const
    {
        std::lock_guard lock(mutex);
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const auto& line) { return line.first.startsWith(prefix); }));
    }

    mutable std::mutex mutex;
    QList<std::pair<QString, Level>> lines;
};

template <typename T> RemoteFileSystemError expectRemoteError(QFuture<T> future)
{
    try {
        future.waitForFinished();
        ADD_FAILURE() << "the request succeeded";
    } catch (const RemoteFileSystemError& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected error: " << error.what();
    }
    return RemoteFileSystemError::other(QStringLiteral("none"));
}

QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

QByteArray readLocal(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class SFTPRemoteFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.start(&error)) << error.toStdString();
        m_local = TestSupport::makeScratchDir();
        m_store = std::make_shared<HostKeyStore>(trustFile());
        m_remoteRoot = m_server.userHome() + QStringLiteral("/tp-")
                       + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    void TearDown() override
    {
        m_clients.clear();
        if (!m_remoteRoot.isEmpty())
            QDir(m_remoteRoot).removeRecursively();
    }

    QString trustFile() const { return m_local->filePath(QStringLiteral("hostkeys.json")); }

    // A client whose user trusts an unknown host key unless `trustUnknown` says otherwise; every
    // question lands in `m_questions`, with whether a password had been offered by then.
    SFTPRemoteFileSystem& makeClient(const QString& password = SshdTestServer::password,
                                     const QString& host = QStringLiteral("127.0.0.1"),
                                     int port = 0, std::optional<bool> trustUnknown = true)
    {
        m_clients.push_back(std::make_unique<SFTPRemoteFileSystem>(
            host, port ? port : m_server.port(), SshdTestServer::userName, password,
            [this](const QString& message, Level level) { m_messages.add(message, level); },
            m_store));
        m_clients.back()->setReconnectPause(std::chrono::milliseconds(10));
        if (trustUnknown) {
            m_clients.back()->setHostKeyQuestion([this, trust = *trustUnknown](
                                                     const HostKeyQuestion& question) {
                std::lock_guard lock(m_questionsLock);
                m_questions.append({question, passwordWasOffered()});
                return trust;
            });
        }
        return *m_clients.back();
    }

    QList<std::pair<HostKeyQuestion, bool>> questions()
    {
        std::lock_guard lock(m_questionsLock);
        return m_questions;
    }

    SFTPRemoteFileSystem& connectedClient()
    {
        SFTPRemoteFileSystem& client = makeClient();
        client.connect().waitForFinished();
        client.createDirectory(m_remoteRoot).waitForFinished();
        return client;
    }

    QString remote(const QString& relative) const
    {
        return m_remoteRoot + QLatin1Char('/') + relative;
    }

    bool passwordWasOffered() const
    {
        return m_server.log().contains(QStringLiteral("method password"));
    }

    SshdTestServer m_server;
    std::unique_ptr<QTemporaryDir> m_local;
    std::shared_ptr<HostKeyStore> m_store;
    QString m_remoteRoot;
    ServerMessages m_messages;
    std::vector<std::unique_ptr<SFTPRemoteFileSystem>> m_clients;
    std::mutex m_questionsLock;
    QList<std::pair<HostKeyQuestion, bool>> m_questions;
};

TEST_F(SFTPRemoteFileSystemTest, FirstConnectionPinsTheHostKeyAndLaterOnesMatchIt)
{
    // Pasted blanks around the host do not matter.
    SFTPRemoteFileSystem& first =
        makeClient(SshdTestServer::password, QStringLiteral(" 127.0.0.1\n"));
    first.connect().waitForFinished();
    // The user saw the key as OpenSSH shows it before anything was sent.
    const HostKeyQuestion asked{" 127.0.0.1\n", m_server.port(), "ssh-ed25519",
                                m_server.hostKeyFingerprint()};
    ASSERT_EQ(questions().size(), 1);
    EXPECT_EQ(questions().first().first.keyType, asked.keyType);
    EXPECT_EQ(questions().first().first.fingerprint, asked.fingerprint);
    EXPECT_EQ(questions().first().first.port, asked.port);
    EXPECT_TRUE(asked.fingerprint.startsWith("SHA256:"));
    EXPECT_FALSE(questions().first().second) << "a password went out before the question";
    EXPECT_TRUE(m_messages.contains(QStringLiteral("Host key added to the trusted keys: ")
                                        + m_server.hostKeyFingerprint(),
                                    Level::warning));
    EXPECT_TRUE(m_messages.contains(QStringLiteral("SFTP subsystem opened"), Level::success));
    EXPECT_TRUE(passwordWasOffered());
    QFile trust(trustFile());
    ASSERT_TRUE(trust.open(QIODevice::ReadOnly));
    const QJsonObject pins = QJsonDocument::fromJson(trust.readAll()).object();
    const QString key = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
    EXPECT_EQ(pins.keys(), QStringList{key});
    EXPECT_EQ(pins.value(key).toObject().value(QStringLiteral("fingerprint")).toString(),
              m_server.hostKeyFingerprint());
    EXPECT_EQ(pins.value(key).toObject().value(QStringLiteral("algorithm")).toString(),
              QStringLiteral("ssh-ed25519"));

    // Connecting again while connected does nothing.
    const int attempts = m_messages.count(QStringLiteral("SSH connecting"));
    first.connect().waitForFinished();
    EXPECT_EQ(m_messages.count(QStringLiteral("SSH connecting")), attempts);

    SFTPRemoteFileSystem& second = makeClient();
    second.connect().waitForFinished();
    EXPECT_EQ(questions().size(), 1) << "a pinned key is not asked about again";
    EXPECT_TRUE(m_messages.contains(
        QStringLiteral("Host key matches: ") + m_server.hostKeyFingerprint(), Level::info));
    EXPECT_EQ(second.homeDirectory().result(), m_server.userHome());
}

TEST_F(SFTPRemoteFileSystemTest, ChangedHostKeyIsRefusedBeforeThePasswordIsSent)
{
    const QString pinned = QStringLiteral("SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    m_store->verify(QStringLiteral("127.0.0.1"), m_server.port(), pinned, QStringLiteral("ssh-rsa"))
        .waitForFinished();
    QFile trust(trustFile());
    ASSERT_TRUE(trust.open(QIODevice::ReadOnly));
    const QByteArray before = trust.readAll();
    trust.close();

    SFTPRemoteFileSystem& client = makeClient();
    const RemoteFileSystemError error = expectRemoteError(client.connect());
    EXPECT_EQ(error, RemoteFileSystemError::hostKeyMismatch("127.0.0.1", m_server.port(), pinned,
                                                            m_server.hostKeyFingerprint()));
    // The user learns which server it is and what to do about it.
    const QString text = error.description();
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1:%1").arg(m_server.port())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(m_server.hostKeyFingerprint()) && text.contains(pinned));
    EXPECT_TRUE(m_messages.contains(QStringLiteral("Host key mismatch"), Level::error));
    EXPECT_FALSE(passwordWasOffered()) << m_server.log().toStdString();
    ASSERT_TRUE(trust.open(QIODevice::ReadOnly));
    EXPECT_EQ(trust.readAll(), before);
    EXPECT_EQ(expectRemoteError(client.listDirectory(QStringLiteral("/"))),
              RemoteFileSystemError::connection(QStringLiteral("not connected")));
}

TEST_F(SFTPRemoteFileSystemTest, AnUnknownKeyNotTrustedIsRefusedBeforeThePasswordIsSent)
{
    // Declined by the user, or met by a client without a window to ask in.
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        SFTPRemoteFileSystem& client =
            makeClient(SshdTestServer::password, "127.0.0.1", 0, answer);
        const RemoteFileSystemError error = expectRemoteError(client.connect());
        EXPECT_EQ(error.errorCase(), RemoteFileSystemError::Case::other);
        EXPECT_TRUE(error.description().contains(m_server.hostKeyFingerprint()))
            << error.description().toStdString();
        EXPECT_TRUE(error.description().contains("ssh-ed25519"));
        EXPECT_FALSE(passwordWasOffered()) << m_server.log().toStdString();
        EXPECT_FALSE(QFile::exists(trustFile())) << "an untrusted key was pinned";
    }
    EXPECT_EQ(questions().size(), 1);
}

TEST_F(SFTPRemoteFileSystemTest, UnreadableTrustFileRefusesTheConnection)
{
    TestSupport::writeFile(trustFile(), "{\"127.0.0.1:22\": ");
    SFTPRemoteFileSystem& client = makeClient();
    const RemoteFileSystemError error = expectRemoteError(client.connect());
    EXPECT_EQ(error.errorCase(), RemoteFileSystemError::Case::other);
    EXPECT_TRUE(error.description().contains(trustFile())) << error.description().toStdString();
    EXPECT_FALSE(passwordWasOffered());
    EXPECT_EQ(readLocal(trustFile()), QByteArray("{\"127.0.0.1:22\": "));
}

TEST_F(SFTPRemoteFileSystemTest, LoginFailuresAreMapped)
{
    EXPECT_EQ(expectRemoteError(makeClient(QStringLiteral("wrong password")).connect()),
              RemoteFileSystemError::authentication());
    EXPECT_TRUE(m_messages.contains(QStringLiteral("SSH error: "), Level::error));

    const RefusingPort closed;
    const int closedPort = closed.port();
    EXPECT_EQ(expectRemoteError(
                  makeClient(SshdTestServer::password, QStringLiteral("127.0.0.1 "), closedPort)
                      .connect()),
              RemoteFileSystemError::serverUnreachable(QStringLiteral("127.0.0.1"), closedPort,
                                                       QStringLiteral("SFTP")));
}

TEST_F(SFTPRemoteFileSystemTest, RequestsWhileDisconnectedFail)
{
    SFTPRemoteFileSystem& client = makeClient();
    client.disconnect().waitForFinished();
    const RemoteFileSystemError notConnected =
        RemoteFileSystemError::connection(QStringLiteral("not connected"));
    EXPECT_EQ(expectRemoteError(client.listDirectory(QStringLiteral("/"))), notConnected);
    EXPECT_EQ(expectRemoteError(client.entryExists(QStringLiteral("/"))), notConnected);
    EXPECT_EQ(expectRemoteError(client.homeDirectory()), notConnected);
    EXPECT_EQ(expectRemoteError(client.createDirectory(QStringLiteral("/x"))), notConnected);
}

TEST_F(SFTPRemoteFileSystemTest, ListsCreatesRenamesAndDeletes)
{
    SFTPRemoteFileSystem& client = connectedClient();
    for (const QString& folder :
         {QStringLiteral("b-dir"), QStringLiteral("a-dir"), QStringLiteral("a-dir/inner")})
        client.createDirectory(remote(folder)).waitForFinished();
    const QString local = m_local->filePath(QStringLiteral("payload"));
    TestSupport::writeFile(local, "hello");
    for (const QString& file :
         {QStringLiteral("file10"), QStringLiteral("file2"), QStringLiteral(".hidden"),
          QStringLiteral("a-dir/inner/deep"), QStringLiteral("a-dir/top")})
        client.uploadFile(QUrl::fromLocalFile(local), remote(file)).waitForFinished();
    ASSERT_TRUE(QFile::link(QStringLiteral("a-dir"), remote(QStringLiteral("link-to-dir"))));

    QStringList names;
    QList<bool> folders;
    for (const RemoteFileEntry& entry : client.listDirectory(m_remoteRoot).result()) {
        names << entry.name;
        folders << entry.isDirectory;
        EXPECT_EQ(entry.path, remote(entry.name));
        if (!entry.isDirectory) {
            EXPECT_TRUE(entry.size.has_value() && entry.modifiedAt.has_value());
        }
    }
    EXPECT_EQ(names, (QStringList{"a-dir", "b-dir", ".hidden", "file2", "file10", "link-to-dir"}));
    EXPECT_EQ(folders, (QList<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(client.listDirectory(m_remoteRoot + QLatin1Char('/')).result().first().path,
              remote(QStringLiteral("a-dir")));
    EXPECT_TRUE(client.listDirectory(remote(QStringLiteral("b-dir"))).result().isEmpty());
    // The empty path lists the login folder, with bare names as paths.
    const QString rootName = QFileInfo(m_remoteRoot).fileName();
    const QList<RemoteFileEntry> home = client.listDirectory(QString()).result();
    EXPECT_TRUE(std::any_of(home.begin(), home.end(), [&](const RemoteFileEntry& entry) {
        return entry.name == rootName && entry.path == rootName && entry.isDirectory;
    }));

    EXPECT_TRUE(client.entryExists(remote(QStringLiteral("a-dir"))).result());
    EXPECT_FALSE(client.entryExists(remote(QStringLiteral("missing"))).result());

    const RemoteFileSystemError existing =
        expectRemoteError(client.createDirectory(remote("b-dir")));
    EXPECT_EQ(existing.errorCase(), RemoteFileSystemError::Case::other);
    EXPECT_TRUE(existing.message().startsWith(QStringLiteral("SFTP ")))
        << existing.message().toStdString();

    client.rename(remote(QStringLiteral("file2")), remote(QStringLiteral("b-dir/moved")))
        .waitForFinished();
    client.renameDirectory(remote(QStringLiteral("b-dir")), remote(QStringLiteral("c-dir")))
        .waitForFinished();
    EXPECT_EQ(readLocal(remote(QStringLiteral("c-dir/moved"))), QByteArray("hello"));

    client.deleteFile(remote(QStringLiteral("file10"))).waitForFinished();
    client.deleteFile(remote(QStringLiteral("a-dir"))).waitForFinished();
    client.deleteFile(remote(QStringLiteral("link-to-dir"))).waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("file10"))));
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("a-dir"))));
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("link-to-dir"))));

    const RemoteFileSystemError missing = expectRemoteError(client.deleteFile(remote("missing")));
    EXPECT_TRUE(missing.message().startsWith(QStringLiteral("SFTP no such file [code=2]")))
        << missing.message().toStdString();
}

TEST_F(SFTPRemoteFileSystemTest, TransfersReportGrowingProgressAndReplaceTheirTargets)
{
    SFTPRemoteFileSystem& client = connectedClient();
    const QByteArray payload = patternBytes(300 * 1024 + 17);
    const QString source = m_local->filePath(QStringLiteral("source.bin"));
    TestSupport::writeFile(source, payload);

    std::mutex mutex;
    QList<std::pair<qint64, std::optional<qint64>>> calls;
    const auto record = [&](qint64 done, std::optional<qint64> total) {
        std::lock_guard lock(mutex);
        calls.append({done, total});
    };
    client.uploadFile(QUrl::fromLocalFile(source), remote(QStringLiteral("up.bin")), record)
        .waitForFinished();
    EXPECT_EQ(readLocal(remote(QStringLiteral("up.bin"))), payload);
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.last(),
              std::make_pair(qint64(payload.size()), std::optional(qint64(payload.size()))));

    // Uploading over an existing file truncates it.
    const QString shortSource = m_local->filePath(QStringLiteral("short"));
    TestSupport::writeFile(shortSource, "xy");
    client.uploadFile(QUrl::fromLocalFile(shortSource), remote(QStringLiteral("up.bin")))
        .waitForFinished();
    EXPECT_EQ(readLocal(remote(QStringLiteral("up.bin"))), QByteArray("xy"));

    calls.clear();
    client.uploadFile(QUrl::fromLocalFile(source), remote(QStringLiteral("up.bin")))
        .waitForFinished();
    const QString target = m_local->filePath(QStringLiteral("down.bin"));
    TestSupport::writeFile(target, "old contents");
    client.downloadFile(remote(QStringLiteral("up.bin")), QUrl::fromLocalFile(target), record)
        .waitForFinished();
    EXPECT_EQ(readLocal(target), payload);
    ASSERT_GE(calls.size(), 2);
    for (qsizetype i = 1; i < calls.size(); ++i)
        EXPECT_GT(calls[i].first, calls[i - 1].first);
    EXPECT_EQ(calls.last().first, payload.size());
    EXPECT_EQ(calls.last().second, std::optional(qint64(payload.size())));

    // An empty file: no progress, an empty target.
    calls.clear();
    const QString empty = m_local->filePath(QStringLiteral("empty"));
    TestSupport::writeFile(empty, {});
    client.uploadFile(QUrl::fromLocalFile(empty), remote(QStringLiteral("empty")))
        .waitForFinished();
    client.downloadFile(remote(QStringLiteral("empty")), QUrl::fromLocalFile(target), record)
        .waitForFinished();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(readLocal(target), QByteArray());
}

TEST_F(SFTPRemoteFileSystemTest, FailedTransfersLeaveTheLocalTargetAsItWas)
{
    SFTPRemoteFileSystem& client = connectedClient();
    const QString target = m_local->filePath(QStringLiteral("keep.txt"));
    TestSupport::writeFile(target, "precious");
    const RemoteFileSystemError error = expectRemoteError(
        client.downloadFile(remote(QStringLiteral("missing")), QUrl::fromLocalFile(target)));
    EXPECT_TRUE(error.message().contains(QStringLiteral("no such file")))
        << error.message().toStdString();
    EXPECT_EQ(readLocal(target), QByteArray("precious"));
    EXPECT_EQ(QDir(m_local->path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"hostkeys.json", "keep.txt"}));

    const RemoteFileSystemError unreadable = expectRemoteError(client.uploadFile(
        QUrl::fromLocalFile(m_local->filePath(QStringLiteral("no-such-file"))), remote("x")));
    EXPECT_EQ(unreadable.errorCase(), RemoteFileSystemError::Case::other);
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("x"))));
}

TEST_F(SFTPRemoteFileSystemTest, CancelledDownloadStopsAndLeavesTheTargetAsItWas)
{
    SFTPRemoteFileSystem& client = connectedClient();
    const QString source = m_local->filePath(QStringLiteral("big.bin"));
    TestSupport::writeFile(source, patternBytes(1024 * 1024));
    client.uploadFile(QUrl::fromLocalFile(source), remote(QStringLiteral("big.bin")))
        .waitForFinished();

    const QString target = m_local->filePath(QStringLiteral("target"));
    TestSupport::writeFile(target, "before");
    QFuture<void> download;
    std::mutex mutex;
    int calls = 0;
    {
        std::lock_guard lock(mutex);
        download =
            client.downloadFile(remote(QStringLiteral("big.bin")), QUrl::fromLocalFile(target),
                                [&](qint64, std::optional<qint64>) {
                                    std::lock_guard lock(mutex);
                                    ++calls;
                                    download.cancel();
                                });
    }
    download.waitForFinished();
    EXPECT_TRUE(download.isCanceled());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readLocal(target), QByteArray("before"));
    // The client goes on working after the cancelled transfer.
    EXPECT_TRUE(client.entryExists(remote(QStringLiteral("big.bin"))).result());
}

TEST_F(SFTPRemoteFileSystemTest, LargeFilesArriveIntactAfterACancelledDownload)
{
    SFTPRemoteFileSystem& client = connectedClient();
    // Larger than all reads in flight together, and no multiple of one read.
    const QByteArray payload = patternBytes(5 * 1024 * 1024 + 4321);
    const QString source = m_local->filePath(QStringLiteral("large.bin"));
    TestSupport::writeFile(source, payload);
    client.uploadFile(QUrl::fromLocalFile(source), remote(QStringLiteral("large.bin")))
        .waitForFinished();
    EXPECT_EQ(readLocal(remote(QStringLiteral("large.bin"))), payload);

    const QString target = m_local->filePath(QStringLiteral("large-copy.bin"));
    QFuture<void> cancelled;
    std::mutex mutex;
    {
        std::lock_guard lock(mutex);
        cancelled =
            client.downloadFile(remote(QStringLiteral("large.bin")), QUrl::fromLocalFile(target),
                                [&](qint64, std::optional<qint64>) {
                                    std::lock_guard lock(mutex);
                                    cancelled.cancel();
                                });
    }
    cancelled.waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(target));

    // Replies to the reads abandoned above must not leak into this download.
    client.downloadFile(remote(QStringLiteral("large.bin")), QUrl::fromLocalFile(target))
        .waitForFinished();
    EXPECT_EQ(readLocal(target), payload);
}

TEST_F(SFTPRemoteFileSystemTest, ReconnectsAfterTheServerDropsTheConnectionOrComesBack)
{
    SFTPRemoteFileSystem& client = connectedClient();
    client.createDirectory(remote(QStringLiteral("kept"))).waitForFinished();
    m_server.dropConnections();
    const QList<RemoteFileEntry> entries = client.listDirectory(m_remoteRoot).result();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("kept"));
    EXPECT_EQ(m_messages.count(QStringLiteral("SSH connecting")), 2);

    // A server that is gone when the client reconnects: the connect error, no second retry.
    client.setReconnectInterval(std::chrono::hours(1));
    m_server.stop();
    const RemoteFileSystemError error = expectRemoteError(client.listDirectory(m_remoteRoot));
    EXPECT_EQ(error.errorCase(), RemoteFileSystemError::Case::serverUnreachable);
    EXPECT_EQ(m_messages.count(QStringLiteral("SSH connecting")), 3);
    // Requests sooner than the interval get the same answer without knocking again.
    EXPECT_EQ(expectRemoteError(client.entryExists(m_remoteRoot)), error);
    EXPECT_EQ(m_messages.count(QStringLiteral("SSH connecting")), 3);

    // Once the server is back, the next request connects again by itself, key checked.
    QString restartError;
    ASSERT_TRUE(m_server.restart(&restartError)) << restartError.toStdString();
    client.setReconnectInterval(std::chrono::milliseconds(0));
    EXPECT_EQ(client.listDirectory(m_remoteRoot).result().size(), 1);
    EXPECT_EQ(m_messages.count(QStringLiteral("SSH connecting")), 4);
    EXPECT_TRUE(m_messages.contains(
        QStringLiteral("Host key matches: ") + m_server.hostKeyFingerprint(), Level::info));

    // After the owner's disconnect nothing connects by itself.
    client.disconnect().waitForFinished();
    EXPECT_EQ(expectRemoteError(client.listDirectory(m_remoteRoot)),
              RemoteFileSystemError::connection(QStringLiteral("not connected")));
    EXPECT_EQ(m_messages.count(QStringLiteral("SSH connecting")), 4);
}

} // namespace
