#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private D-Bus session bus with gnome-keyring's Secret Service on it, unlocked with a known
// password: the keychain of the tests. start() points this process's DBUS_SESSION_BUS_ADDRESS at
// the bus, so call it before anything in the process talks to the session bus.
class SecretServiceTestSession {
public:
    SecretServiceTestSession() = default;
    ~SecretServiceTestSession();

    // False with `error` set when the bus or the keyring cannot be started.
    bool start(QString* error);
    void stop();

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
};
