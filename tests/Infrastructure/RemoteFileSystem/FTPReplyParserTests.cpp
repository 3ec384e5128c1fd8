#include "Infrastructure/RemoteFileSystem/FTPReplyParser.h"

#include "Domain/Support/FileNameBytes.h"

#include <gtest/gtest.h>

TEST(FTPReplyParser, FindsTheFirstCompleteReply)
{
    struct Case {
        QByteArray bytes;
        std::optional<FTPReply> expected;
    };
    const QByteArray greeting = "220-Welcome\r\n220-to the server\r\n220 Ready\r\n";
    const Case cases[] = {
        {"", std::nullopt},
        {"220 Ready", std::nullopt},
        {"220 Ready\r\n", FTPReply{220, "Ready", 11}},
        {"220 Ready\n", FTPReply{220, "Ready", 10}},
        {greeting, FTPReply{220, "Ready", greeting.size()}},
        {"220-Welcome\r\n220-to the server\r\n", std::nullopt},
        {"211-Features\r\n MDTM\r\n500 odd\r\n211 End\r\n", FTPReply{211, "End", 39}},
        {"200\r\n200 \r\n", FTPReply{200, "", 11}},
        {"junk line\r\n331 Password\r\n", FTPReply{331, "Password", 25}},
        {"200 first\r\n226 second\r\n", FTPReply{200, "first", 11}},
        // A quoted path keeps its bytes, decoded where they are text.
        {"257 \"/caf\xe9\"\r\n", FTPReply{257, FileNameBytes::toText("\"/caf\xe9\""), 13}},
        {"550 caf\xc3\xa9\r\n", FTPReply{550, QString::fromUtf8("caf\xc3\xa9"), 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(FTPReplyParser::parseOne(c.bytes), c.expected);
    }
}

TEST(FTPReplyParser, AMultiLineReplySplitAnywhereCompletesOnlyWithItsLastLine)
{
    const QByteArray greeting = "220-Welcome\r\n220-to the server\r\n220 Ready\r\n";
    for (qsizetype split = 0; split < greeting.size(); ++split)
        EXPECT_FALSE(FTPReplyParser::parseOne(greeting.first(split)).has_value()) << split;
}
