#include "Domain/Models/RemoteFileSystemError.h"
#include "Infrastructure/RemoteFileSystem/SFTPFailure.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(SFTPFailure, StatusTextNamesTheCodeAndTheServerMessage)
{
    struct Case {
        int code;
        QString message;
        QString expected;
    };
    const Case cases[] = {
        {3, {}, QStringLiteral("SFTP permission denied [code=3]: (no server message)")},
        {2, QStringLiteral("No such file"),
         QStringLiteral("SFTP no such file [code=2]: No such file")},
        {42, {}, QStringLiteral("SFTP unknown(42) [code=42]: (no server message)")},
        {8, QStringLiteral("x"), QStringLiteral("SFTP unsupported operation [code=8]: x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SFTPFailure::formatStatus(c.code, c.message), c.expected);
}

TEST(SFTPFailure, ClosedChannelIsToldApartFromOtherFailures)
{
    EXPECT_TRUE(SFTPFailure::isChannelClosed(SFTPFailure::connectionClosed({})));
    for (int code : {1, 6, 7})
        EXPECT_TRUE(SFTPFailure::isChannelClosed(SFTPFailure::statusReply(code, {}))) << code;
    for (int code : {0, 2, 3, 4, 5, 8, 42})
        EXPECT_FALSE(SFTPFailure::isChannelClosed(SFTPFailure::statusReply(code, {}))) << code;
    EXPECT_TRUE(
        SFTPFailure::isChannelClosed(SFTPFailure::library(QStringLiteral("IOOnClosedChannel"))));
    EXPECT_TRUE(SFTPFailure::isChannelClosed(std::runtime_error("channel was already closed")));
    EXPECT_FALSE(SFTPFailure::isChannelClosed(SFTPFailure::library(QStringLiteral("bad packet"))));
    EXPECT_FALSE(SFTPFailure::isChannelClosed(
        RemoteFileSystemError::connection(QStringLiteral("not connected"))));
}

TEST(SFTPFailure, DiagnosticTextOfEachKind)
{
    EXPECT_EQ(SFTPFailure::diagnosticMessage(SFTPFailure::statusReply(2, QStringLiteral("gone"))),
              QStringLiteral("SFTP no such file [code=2]: gone"));
    EXPECT_EQ(SFTPFailure::diagnosticMessage(SFTPFailure::connectionClosed(QStringLiteral("EOF"))),
              QStringLiteral("SFTPError: connection closed: EOF"));
    EXPECT_EQ(SFTPFailure::diagnosticMessage(std::runtime_error("boom")), QStringLiteral("boom"));
}

} // namespace
