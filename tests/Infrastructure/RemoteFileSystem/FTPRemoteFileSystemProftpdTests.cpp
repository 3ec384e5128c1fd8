// The client against ProFTPD, which reads its control connection as a Telnet stream: a 0xFF in a
// name must go out as 0xFF 0xFF, and replies carry the server's Telnet answers.

#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"

#include "Domain/Support/FileNameBytes.h"
#include "Support/ByteNames.h"
#include "Support/ProftpdServer.h"
#include "Support/TestSupport.h"

#include <QScopeGuard>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

template <typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

QString text(const QByteArray& bytes)
{
    return FileNameBytes::toText(bytes);
}

class FTPRemoteFileSystemProftpdTest
    : public ::testing::TestWithParam<FTPRemoteFileSystem::Variant> {
protected:
    bool tls() const { return GetParam() == FTPRemoteFileSystem::Variant::ftps; }

    std::unique_ptr<FTPRemoteFileSystem> connectedClient()
    {
        FTPClientOptions options;
        options.controlConnectTimeout = 10s;
        options.reconnectPause = 10ms;
        if (tls())
            options.additionalCaCertificates = {server.certificate()};
        auto client = std::make_unique<FTPRemoteFileSystem>(
            GetParam(), QStringLiteral("127.0.0.1"), server.port(),
            QString::fromUtf8(ProftpdServer::user), QString::fromUtf8(ProftpdServer::password),
            [](const QString&, RemoteActivityLog::Level) {}, std::move(options));
        await(client->connect());
        return client;
    }

    ProftpdServer server{tls()};
    std::unique_ptr<QTemporaryDir> scratch = TestSupport::makeScratchDir();
    QByteArray local = FileNameBytes::fromText(scratch->path());
};

} // namespace

TEST_P(FTPRemoteFileSystemProftpdTest, NamesHoldingTheTelnetByteGoUpComeDownAndList)
{
    ASSERT_TRUE(server.isRunning());
    server.writeFile("/in/s\xFF\xFE.txt", "the server's own");
    // QTemporaryDir cannot reach names that are not valid UTF-8.
    const auto cleanup = qScopeGuard([&] {
        for (const QByteArray& made : ByteNames::entries(local))
            ByteNames::removeTree(local + '/' + made);
    });
    ASSERT_TRUE(ByteNames::writeRaw(local + "/bad\xFF\xFE.txt", "sent up"));
    ASSERT_EQ(::mkdir(local + "/down", 0700), 0);
    auto client = connectedClient();

    QStringList listed;
    for (const RemoteFileEntry& entry : await(client->listDirectory("/in")))
        listed.append(entry.path);
    EXPECT_EQ(listed, QStringList{text("/in/s\xFF\xFE.txt")});

    await(client->downloadFile(text("/in/s\xFF\xFE.txt"),
                               QUrl::fromLocalFile(text(local + "/down/s\xFF\xFE.txt"))));
    EXPECT_EQ(ByteNames::entries(local + "/down"), QList<QByteArray>{"s\xFF\xFE.txt"});
    EXPECT_EQ(ByteNames::readRaw(local + "/down/s\xFF\xFE.txt"), "the server's own");

    await(client->uploadFile(QUrl::fromLocalFile(text(local + "/bad\xFF\xFE.txt")),
                             text("/in/bad\xFF\xFE.txt")));
    const QByteArray folder = server.rootPath() + "/in";
    QList<QByteArray> stored = ByteNames::entries(folder);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, QList<QByteArray>({"bad\xFF\xFE.txt", "s\xFF\xFE.txt"}));
    EXPECT_EQ(ByteNames::readRaw(folder + "/bad\xFF\xFE.txt"), "sent up");
    EXPECT_TRUE(await(client->entryExists(text("/in/bad\xFF\xFE.txt"))));
    EXPECT_EQ(await(client->fileSize(text("/in/bad\xFF\xFE.txt"))), 7);

    await(client->rename(text("/in/bad\xFF\xFE.txt"), text("/in/\xFF.txt")));
    EXPECT_EQ(ByteNames::readRaw(folder + "/\xFF.txt"), "sent up");
    await(client->deleteFile(text("/in/\xFF.txt")));
    EXPECT_FALSE(ByteNames::existsRaw(folder + "/\xFF.txt"));
    await(client->disconnect());
}

INSTANTIATE_TEST_SUITE_P(Variants, FTPRemoteFileSystemProftpdTest,
                         ::testing::Values(FTPRemoteFileSystem::Variant::ftp,
                                           FTPRemoteFileSystem::Variant::ftps),
                         [](const auto& info) {
                             return info.param == FTPRemoteFileSystem::Variant::ftps
                                        ? std::string("FTPS")
                                        : std::string("FTP");
                         });
