#include "Domain/Models/RemoteFileSystemError.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QPromise>

#include <thread>

// No translation tables are loaded in tests, so each description is the key's prefix followed by
// the values.
TEST(RemoteFileSystemError, KeysAndDescriptions)
{
    using E = RemoteFileSystemError;
    struct Case {
        E error;
        const char* key;
        const char* description;
        const char* logDescription;
    };
    const Case cases[] = {
        {E::connection("EOF"), "remote.error.connection %@", "remote.error.connection EOF",
         "connection(\"EOF\")"},
        {E::serverUnreachable("files.example.org", 2121, "FTPS"),
         "remote.error.unreachable %@ %@ %@", "remote.error.unreachable FTPS files.example.org 2121",
         "serverUnreachable(host: \"files.example.org\", port: 2121, protocolName: \"FTPS\")"},
        {E::dataChannelFailure("refused"), "remote.error.data_channel %@",
         "remote.error.data_channel refused", "dataChannelFailure(\"refused\")"},
        {E::hostKeyMismatch("files.example.org", 2222, "SHA256:old", "SHA256:new"),
         "remote.error.host_key %@ %@ %@",
         "remote.error.host_key files.example.org:2222 SHA256:new SHA256:old",
         "hostKeyMismatch(host: \"files.example.org\", port: 2222, stored: \"SHA256:old\", "
         "presented: \"SHA256:new\")"},
        {E::notImplemented("S3 symlinks"), "remote.error.not_implemented %@",
         "remote.error.not_implemented S3 symlinks", "notImplemented(protocolName: \"S3 symlinks\")"},
        {E::other("RETR: 550 No such file"), "", "RETR: 550 No such file",
         "other(\"RETR: 550 No such file\")"},
        {E::other(""), "", "", "other(\"\")"},
        {E::authentication(), "remote.error.authentication", "remote.error.authentication",
         "authentication"},
        {E::timeout(), "remote.error.timeout", "remote.error.timeout", "timeout"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.localizationKey(), QString::fromUtf8(c.key)) << c.logDescription;
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.description)) << c.logDescription;
        EXPECT_EQ(c.error.errorDescription(), c.error.description());
        EXPECT_EQ(c.error.logDescription(), QString::fromUtf8(c.logDescription));
    }
}

TEST(RemoteFileSystemError, PayloadTextIsNeverReadAsPlaceholders)
{
    // A server message may itself contain "%@" or "%1"; it must come through unchanged.
    EXPECT_EQ(RemoteFileSystemError::connection("50%@ done %1").description(),
              QStringLiteral("remote.error.connection 50%@ done %1"));
    EXPECT_EQ(RemoteFileSystemError::other("say \"hi\"").logDescription(),
              QStringLiteral("other(\"say \\\"hi\\\"\")"));
}

TEST(RemoteFileSystemError, SurvivesAFutureWithItsTypeAndPayload)
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    std::thread worker([&promise] {
        try {
            throw RemoteFileSystemError::serverUnreachable("h", 22, "SFTP");
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
    });
    worker.join();
    try {
        future.waitForFinished();
        FAIL() << "no exception";
    } catch (const RemoteFileSystemError& error) {
        EXPECT_EQ(error, RemoteFileSystemError::serverUnreachable("h", 22, "SFTP"));
        EXPECT_NE(error, RemoteFileSystemError::serverUnreachable("h", 2222, "SFTP"));
        EXPECT_STREQ(error.what(), "remote.error.unreachable SFTP h 22");
    }
}
