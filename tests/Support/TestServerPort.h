#pragma once

#include <QProcess>
#include <QtGlobal>

// Ports for the servers the tests start on loopback. A server told a port found free may meet it
// taken by another test by the time it binds: it then ends, and the fixture starts it again on a
// fresh port; a server that answers on the port is only the test's own once its own process
// listens there (another test's server may answer first).
namespace TestServerPort {

// A loopback port that was free a moment ago.
quint16 freeLoopbackPort();

// Whether the process `pid` itself holds a socket listening on TCP `port`, read from /proc.
bool listensOn(qint64 pid, quint16 port);

// Waits until `server` listens on `port`: true once it does; false once it has ended (the port was
// taken, or it failed) or after `milliseconds`.
bool waitUntilListening(QProcess& server, quint16 port, int milliseconds);

} // namespace TestServerPort
