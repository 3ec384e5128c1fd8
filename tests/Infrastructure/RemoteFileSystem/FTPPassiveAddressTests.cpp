#include "Infrastructure/RemoteFileSystem/FTPPassiveAddress.h"

#include "Domain/Models/RemoteFileSystemError.h"

#include <gtest/gtest.h>

TEST(FTPPassiveAddress, ParsesTheSixNumbersOrNamesWhatIsWrong)
{
    struct Case {
        const char* message;
        std::optional<FTPPassiveAddress> expected;
        const char* errorPrefix;
    };
    const Case cases[] = {
        {"Entering Passive Mode (192,168,1,20,195,80).", FTPPassiveAddress{"192.168.1.20", 50000},
         ""},
        {"Entering Passive Mode ( 10, 0 ,0,7,0,21 )", FTPPassiveAddress{"10.0.0.7", 21}, ""},
        {"(203,0,113,7,x,4,1)", FTPPassiveAddress{"203.0.113.7", 1025}, ""},
        {"(1,2,3,4,0,0)", FTPPassiveAddress{"1.2.3.4", 0}, ""},
        {"Entering Passive Mode 1,2,3,4,5,6", std::nullopt, "PASV parse: "},
        {"Entering Passive Mode (1,2,3,4,5,6", std::nullopt, "PASV parse: "},
        {"(1,2,3,4,5)", std::nullopt, "PASV fields: "},
        {"(300,2,3,4,5,6)", std::nullopt, "PASV IP octet out of range: "},
        {"(-1,2,3,4,5,6)", std::nullopt, "PASV IP octet out of range: "},
        {"(1,2,3,4,256,6)", std::nullopt, "PASV port byte out of range: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const QString message = QString::fromUtf8(c.message);
        if (c.expected) {
            EXPECT_EQ(FTPPassiveAddress::parse(message), *c.expected);
            continue;
        }
        try {
            FTPPassiveAddress::parse(message);
            ADD_FAILURE() << "parsed";
        } catch (const RemoteFileSystemError& error) {
            EXPECT_EQ(error, RemoteFileSystemError::other(c.errorPrefix + message));
        }
    }
}

TEST(FTPPassiveAddress, PrivateLoopbackAndUnspecifiedAddressesAreReplaced)
{
    for (const char* ip : {"0.0.0.0", "10.1.2.3", "127.0.0.1", "169.254.9.9", "172.16.0.1",
                           "172.31.255.255", "192.168.1.20"})
        EXPECT_TRUE(FTPPassiveAddress::isPrivateOrUnspecified(ip)) << ip;
    for (const char* ip : {"172.32.0.1", "172.15.0.1", "169.253.0.1", "100.64.0.1", "203.0.113.7",
                           "192.169.0.1", "10.1.2"})
        EXPECT_FALSE(FTPPassiveAddress::isPrivateOrUnspecified(ip)) << ip;
}
