#pragma once

#include <QByteArray>
#include <QString>

// The session bus of one test process: a dbus-daemon of its own whose only folder of activatable
// services is the test's, so asking for a name never starts a program of the machine's (its file
// manager, keyring or portals). It stands in for the system bus too. Started once, before anything
// in the process connects; it lives as long as the process and the kernel ends it with the
// process, so no test sees its bus go (GLib's shared connection ends the process when it does) and
// a crashed or killed test leaves no daemon behind.
namespace PrivateSessionBus {

// Writes the bus's configuration into `folder`, starts the daemon and points
// DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS at it; false with `error` set when it did
// not start. Once per process, from its main thread.
bool start(const QString& folder, const QString& serviceFolder, QString* error);

// The bus's address; empty before `start`.
QByteArray address();

} // namespace PrivateSessionBus
