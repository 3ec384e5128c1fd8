#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The Telnet layer of an FTP control connection (RFC 959 runs it over RFC 854): on a server that
// reads it so, a data byte 0xFF (IAC) goes out doubled, and replies may carry Telnet commands
// (option negotiations, IAC IAC for a data 0xFF, IP, DM, subnegotiations) that are no part of the
// text. Commands are passed over, never answered. One object per control connection, on its
// thread; O(n) in the bytes.
class FTPTelnetCodec {
public:
    // IAC DO TIMING-MARK (RFC 860): a Telnet peer answers it with WILL or WONT once it has read
    // what came before, and takes up no lasting mode by it.
    static constexpr QByteArrayView timingMarkRequest{"\xFF\xFD\x06"};

    // `bytes` with each 0xFF doubled.
    static QByteArray escaped(QByteArrayView bytes);

    // Appends the text of `received` to `text`, passing over the Telnet commands in it. A command
    // cut off at the end of `received` is held back and completed by the next call. An IAC before
    // a byte that starts no command keeps both bytes, as servers that quote a name holding 0xFF
    // send them.
    void decode(QByteArrayView received, QByteArray& text);
    // Whether a WILL or WONT for TIMING-MARK was passed over since the last reset().
    bool timingMarkAnswered() const { return m_timingMarkAnswered; }
    // Forgets what was held back and answered, for a new connection.
    void reset();

private:
    enum class State { text, command, option, subnegotiation, subnegotiationCommand };

    State m_state = State::text;
    // The option byte to come answers a DO: it follows a WILL or a WONT.
    bool m_answersOption = false;
    bool m_timingMarkAnswered = false;
};
