#include "Infrastructure/RemoteFileSystem/FTPErrorRules.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(FTPErrorRules, DeadControlChannelIsAClosedResetOrSilentConnection)
{
    using E = QAbstractSocket;
    EXPECT_TRUE(FTPErrorRules::isControlChannelDead(
        FTPTransportError(E::RemoteHostClosedError, "The remote host closed the connection")));
    EXPECT_TRUE(FTPErrorRules::isControlChannelDead(
        FTPTransportError(E::SocketTimeoutError, "No reply within 120.0 s")));
    EXPECT_TRUE(FTPErrorRules::isControlChannelDead(
        FTPTransportError(E::UnknownSocketError, "Socket is not connected")));
    EXPECT_TRUE(FTPErrorRules::isControlChannelDead(
        FTPTransportError(E::UnknownSocketError, "Broken pipe")));
    EXPECT_TRUE(FTPErrorRules::isControlChannelDead(RemoteFileSystemError::connection("EOF")));
    EXPECT_TRUE(FTPErrorRules::isControlChannelDead(std::runtime_error("eof")));
    EXPECT_TRUE(FTPErrorRules::isControlChannelDead(std::runtime_error("unexpected EOF")));
    EXPECT_TRUE(
        FTPErrorRules::isControlChannelDead(std::runtime_error("Connection reset by peer")));

    EXPECT_FALSE(
        FTPErrorRules::isControlChannelDead(RemoteFileSystemError::connection("not connected")));
    EXPECT_FALSE(FTPErrorRules::isControlChannelDead(
        RemoteFileSystemError::other("RETR: Failed to open file.")));
    EXPECT_FALSE(FTPErrorRules::isControlChannelDead(
        FTPTransportError(E::SslHandshakeFailedError, "The certificate is self-signed")));
}

TEST(FTPErrorRules, UnreachableServersAreToldApartFromOtherConnectionFailures)
{
    using E = QAbstractSocket;
    const auto map = [](E::SocketError code, const char* text) {
        return FTPErrorRules::mapConnectionError(FTPTransportError(code, text), "ftp.example", 2121,
                                                 "FTPS");
    };
    const auto unreachable = RemoteFileSystemError::serverUnreachable("ftp.example", 2121, "FTPS");
    EXPECT_EQ(map(E::ConnectionRefusedError, "Connection refused"), unreachable);
    EXPECT_EQ(map(E::HostNotFoundError, "Host not found"), unreachable);
    EXPECT_EQ(map(E::SocketTimeoutError, "Socket operation timed out"), unreachable);
    EXPECT_EQ(map(E::UnknownSocketError, "No route to host"), unreachable);
    EXPECT_EQ(map(E::UnknownSocketError, "Host is down"), unreachable);
    EXPECT_EQ(map(E::SslHandshakeFailedError, "The host name did not match"),
              RemoteFileSystemError::connection("The host name did not match"));
    EXPECT_EQ(map(E::UnknownSocketError, "Permission denied"),
              RemoteFileSystemError::connection("Permission denied"));
}
