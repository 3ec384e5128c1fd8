#include "Infrastructure/RemoteFileSystem/FTPReplyParser.h"

#include "Domain/Support/FileNameBytes.h"

#include <gtest/gtest.h>

using Scan = FTPReplyParser::Scan;
using Unreadable = FTPReplyParser::Unreadable;

TEST(FTPReplyParser, FindsTheFirstCompleteReplyOrALineThatIsNone)
{
    struct Case {
        QByteArray bytes;
        Scan expected;
    };
    const QByteArray greeting = "220-Welcome\r\n220-to the server\r\n220 Ready\r\n";
    const Case cases[] = {
        {"", std::monostate{}},
        {"220 Ready", std::monostate{}},
        {"220 Ready\r\n", FTPReply{220, "Ready", 11}},
        {"220 Ready\n", FTPReply{220, "Ready", 10}},
        {greeting, FTPReply{220, "Ready", greeting.size()}},
        {"220-Welcome\r\n220-to the server\r\n", std::monostate{}},
        // Inside a multi-line reply any line is its text.
        {"211-Features\r\n MDTM\r\n500 odd\r\njunk\r\n211 End\r\n", FTPReply{211, "End", 45}},
        {"200\r\n200 \r\n", FTPReply{200, "", 5}},
        {"\r\n\r\n331 Password\r\n", FTPReply{331, "Password", 18}},
        {"200 first\r\n226 second\r\n", FTPReply{200, "first", 11}},
        // A quoted path keeps its bytes, decoded where they are text.
        {"257 \"/caf\xe9\"\r\n", FTPReply{257, FileNameBytes::toText("\"/caf\xe9\""), 13}},
        {"550 caf\xc3\xa9\r\n", FTPReply{550, QString::fromUtf8("caf\xc3\xa9"), 11}},
        // Where a reply should begin, a line that begins none is told at once with its text,
        // whatever follows.
        {"junk line\r\n331 Password\r\n", Unreadable{"junk line"}},
        {"junk line\r\n", Unreadable{"junk line"}},
        {"\xff\xfc.550 caf\xe9\r\n", Unreadable{FileNameBytes::toText("\xff\xfc.550 caf\xe9")}},
        {"+12 signed\r\n", Unreadable{"+12 signed"}},
        {"2000 too long a code\r\n", Unreadable{"2000 too long a code"}},
        {"200x\r\n", Unreadable{"200x"}},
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
        EXPECT_TRUE(
            std::holds_alternative<std::monostate>(FTPReplyParser::parseOne(greeting.first(split))))
            << split;
}
