#include "Infrastructure/RemoteFileSystem/FTPTelnetCodec.h"

#include <gtest/gtest.h>

namespace {

// Telnet commands as a server sends them (RFC 854, 860).
const QByteArray wontTimingMark = "\xFF\xFC\x06";
const QByteArray willEcho = "\xFF\xFB\x01";
const QByteArray doEcho = "\xFF\xFD\x01";
const QByteArray dontTimingMark = "\xFF\xFE\x06";
const QByteArray interruptProcess = "\xFF\xF4";
const QByteArray dataMark = "\xFF\xF2";
const QByteArray noOperation = "\xFF\xF1";
const QByteArray terminalTypeSubnegotiation = "\xFF\xFA\x18\xFF\xFFxy\xFF\xF0";

} // namespace

TEST(FTPTelnetCodec, DoublesEveryIacOfACommand)
{
    EXPECT_EQ(FTPTelnetCodec::escaped("STOR bad\xFF\xFE.txt\r\n"), "STOR bad\xFF\xFF\xFE.txt\r\n");
    EXPECT_EQ(FTPTelnetCodec::escaped("\xFF\xFF"), "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(FTPTelnetCodec::escaped("NOOP\r\n"), "NOOP\r\n");
}

TEST(FTPTelnetCodec, PassesOverTelnetCommandsWhereverTheBytesAreCut)
{
    struct Case {
        const char* label;
        QByteArray received;
        QByteArray text;
        bool timingMarkAnswered = false;
    };
    const Case cases[] = {
        {"plain text", "200 ok\r\n", "200 ok\r\n"},
        {"answers before a reply", wontTimingMark + willEcho + "200 ok\r\n", "200 ok\r\n", true},
        {"requests to the client", doEcho + dontTimingMark + "220 hi\r\n", "220 hi\r\n"},
        {"a WONT for another option", "\xFF\xFC.550 x\r\n", "550 x\r\n"},
        {"a data 0xFF", "257 \"/s\xFF\xFF\xFE\"\r\n", "257 \"/s\xFF\xFE\"\r\n"},
        {"interrupt and data mark", interruptProcess + dataMark + "226 aborted\r\n",
         "226 aborted\r\n"},
        {"no operation inside the text", "22" + noOperation + "6 done\r\n", "226 done\r\n"},
        {"a subnegotiation holding IAC IAC", terminalTypeSubnegotiation + "200 ok\r\n",
         "200 ok\r\n"},
        {"an IAC before a byte that starts no command", "257 \"/x\xFF\" created\r\n",
         "257 \"/x\xFF\" created\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (qsizetype cut = 0; cut <= c.received.size(); ++cut) {
            FTPTelnetCodec codec;
            QByteArray text;
            codec.decode(QByteArrayView(c.received).first(cut), text);
            codec.decode(QByteArrayView(c.received).sliced(cut), text);
            EXPECT_EQ(text, c.text) << "cut at " << cut;
            EXPECT_EQ(codec.timingMarkAnswered(), c.timingMarkAnswered) << "cut at " << cut;
        }
    }
}

TEST(FTPTelnetCodec, ResetForgetsAHeldBackCommandAndTheAnswer)
{
    FTPTelnetCodec codec;
    QByteArray text;
    codec.decode(wontTimingMark + "\xFF", text);
    ASSERT_TRUE(codec.timingMarkAnswered());
    codec.reset();
    EXPECT_FALSE(codec.timingMarkAnswered());
    // Without the held-back IAC these bytes start no command.
    codec.decode(wontTimingMark.sliced(1) + "200 ok\r\n", text);
    EXPECT_EQ(text, wontTimingMark.sliced(1) + "200 ok\r\n");
    EXPECT_FALSE(codec.timingMarkAnswered());
}
