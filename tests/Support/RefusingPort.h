#pragma once

#include <QtGlobal>

// A loopback TCP port on which nothing listens, and which no server of another test can take
// while the object lives: a socket holds it bound without listening, so every connection to it is
// refused. For the tests of a client meeting a closed port.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be bound.
    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};
