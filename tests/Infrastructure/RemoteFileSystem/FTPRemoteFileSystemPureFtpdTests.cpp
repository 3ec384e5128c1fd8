#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"

#include "Infrastructure/RemoteFileSystem/AwaitRemoteFuture.h"
#include "Support/PureFtpdServer.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using RemoteFuture::await;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FTPRemoteFileSystemPureFtpdTest : public ::testing::Test {
protected:
    std::unique_ptr<FTPRemoteFileSystem> connectedClient()
    {
        FTPClientOptions options;
        options.controlConnectTimeout = 5s;
        options.replyTimeout = 10s;
        options.reconnectPause = 10ms;
        auto client = std::make_unique<FTPRemoteFileSystem>(
            FTPRemoteFileSystem::Variant::ftp, QStringLiteral("127.0.0.1"), server.port(),
            QString::fromUtf8(PureFtpdServer::user), QString::fromUtf8(PureFtpdServer::password),
            [](const QString&, RemoteActivityLog::Level) {}, std::move(options));
        await(client->connect());
        return client;
    }

    PureFtpdServer server;
    std::unique_ptr<QTemporaryDir> local = TestSupport::makeScratchDir();
};

} // namespace

TEST_F(FTPRemoteFileSystemPureFtpdTest, ListsFilesFoldersSpacedNamesAndLinks)
{
    ASSERT_TRUE(server.isRunning());
    server.writeFile("/docs/a file.txt", "twelve bytes");
    server.makeFolder("/docs/sub folder");
    server.makeFolder("/docs/plain");
    server.makeSymbolicLink("/docs/link to file", "a file.txt");
    auto client = connectedClient();
    EXPECT_EQ(await(client->homeDirectory()), QStringLiteral("/"));

    QMap<QString, RemoteFileEntry> byName;
    for (const RemoteFileEntry& entry : await(client->listDirectory("/docs")))
        byName.insert(entry.name, entry);
    EXPECT_EQ(byName.keys(), QStringList({"a file.txt", "link to file", "plain", "sub folder"}));

    const RemoteFileEntry file = byName.value("a file.txt");
    EXPECT_EQ(file.path, QStringLiteral("/docs/a file.txt"));
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.size, 12);
    EXPECT_TRUE(byName.value("sub folder").isDirectory);
    EXPECT_EQ(byName.value("sub folder").path, QStringLiteral("/docs/sub folder"));
    EXPECT_TRUE(byName.value("plain").isDirectory);
    // The link keeps its own name, not "name -> target".
    EXPECT_EQ(byName.value("link to file").path, QStringLiteral("/docs/link to file"));
    EXPECT_FALSE(byName.value("link to file").isDirectory);

    EXPECT_TRUE(await(client->listDirectory("/docs/plain")).isEmpty());
    await(client->disconnect());
}

TEST_F(FTPRemoteFileSystemPureFtpdTest, DownloadsAndUploadsFiles)
{
    ASSERT_TRUE(server.isRunning());
    // Past one transfer chunk, with every byte value, so text-mode rewriting would show.
    QByteArray contents;
    for (int i = 0; i < 70'000; ++i)
        contents.append(char((i * 131 + i / 7) & 0xff));
    server.writeFile("/in/remote data.bin", contents);
    auto client = connectedClient();

    const QString downloaded = local->filePath("downloaded.bin");
    await(client->downloadFile("/in/remote data.bin", QUrl::fromLocalFile(downloaded)));
    EXPECT_EQ(readAll(downloaded), contents);

    await(client->createDirectory("/out"));
    await(client->uploadFile(QUrl::fromLocalFile(downloaded), "/out/sent back.bin"));
    EXPECT_EQ(readAll(server.localPath("/out/sent back.bin")), contents);
    EXPECT_TRUE(await(client->entryExists("/out/sent back.bin")));
    await(client->disconnect());
}
