#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private D-Bus session bus with gnome-keyring's Secret Service on it, unlocked with a known
// password: the keyring of the tests. start() points this process's DBUS_SESSION_BUS_ADDRESS at
// the bus, so call it before anything in the process talks to the session bus.
class SecretServiceTestSession {
public:
    SecretServiceTestSession() = default;
    ~SecretServiceTestSession();

    // False with `error` set when the bus or the keyring cannot be started.
    bool start(QString* error);
    void stop();
    // Locks the default keyring, as after a log-out or a timeout; false with `error` set when the
    // service refuses.
    bool lock(QString* error);
    // Unlocks it again by starting the keyring anew with its password, on the same bus.
    bool unlock(QString* error);
    // Unlocks it in the running service, as the user's answer to its unlock prompt does: the
    // app's open sessions with the service stay valid.
    bool unlockInPlace(QString* error);

private:
    bool startKeyring(QString* error);

    QTemporaryDir m_dir;
    QByteArray m_address;
    QProcess m_bus;
    QProcess m_keyring;
};
