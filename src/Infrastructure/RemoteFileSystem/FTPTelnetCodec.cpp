#include "Infrastructure/RemoteFileSystem/FTPTelnetCodec.h"

#include <algorithm>

namespace {

constexpr unsigned char IAC = 0xFF;
constexpr unsigned char DONT = 0xFE;
constexpr unsigned char DO = 0xFD;
constexpr unsigned char WONT = 0xFC;
constexpr unsigned char WILL = 0xFB;
constexpr unsigned char SB = 0xFA;
constexpr unsigned char SE = 0xF0;
constexpr unsigned char TIMING_MARK = 6;

} // namespace

QByteArray FTPTelnetCodec::escaped(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + std::count(bytes.begin(), bytes.end(), char(IAC)));
    for (const char byte : bytes) {
        out.append(byte);
        if (static_cast<unsigned char>(byte) == IAC)
            out.append(byte);
    }
    return out;
}

void FTPTelnetCodec::decode(QByteArrayView received, QByteArray& text)
{
    text.reserve(text.size() + received.size());
    for (const char byte : received) {
        const auto value = static_cast<unsigned char>(byte);
        switch (m_state) {
        case State::text:
            if (value == IAC)
                m_state = State::command;
            else
                text.append(byte);
            break;
        case State::command:
            if (value == IAC) {
                text.append(byte);
                m_state = State::text;
            } else if (value >= WILL) {
                m_answersOption = value == WILL || value == WONT;
                m_state = State::option;
            } else if (value == SB) {
                m_state = State::subnegotiation;
            } else if (value >= SE) {
                m_state = State::text;
            } else {
                text.append(char(IAC));
                text.append(byte);
                m_state = State::text;
            }
            break;
        case State::option:
            if (m_answersOption && value == TIMING_MARK)
                m_timingMarkAnswered = true;
            m_state = State::text;
            break;
        case State::subnegotiation:
            if (value == IAC)
                m_state = State::subnegotiationCommand;
            break;
        case State::subnegotiationCommand:
            m_state = value == SE ? State::text : State::subnegotiation;
            break;
        }
    }
}

void FTPTelnetCodec::reset()
{
    m_state = State::text;
    m_answersOption = false;
    m_timingMarkAnswered = false;
}
