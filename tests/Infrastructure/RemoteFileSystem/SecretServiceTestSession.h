#pragma once

#include <QString>

// gnome-keyring's Secret Service on the test process's own session bus (PrivateSessionBus), with
// a default keyring unlocked by a known password: the keyring of the tests. One keyring daemon
// serves the whole process and ends with it: clients keep the session they opened with it (a
// keyring started anew would not know it), and a session leaves the keyring unlocked for the next.
class SecretServiceTestSession {
public:
    SecretServiceTestSession() = default;
    ~SecretServiceTestSession();

    // Starts the process's keyring the first time, unlocked; false with `error` set when it
    // cannot be started or unlocked.
    bool start(QString* error);
    // Leaves the keyring unlocked, as a fresh one is.
    void stop();
    // Locks the default keyring, as after a log-out or a timeout; false with `error` set when the
    // service refuses.
    bool lock(QString* error);
    // Unlocks it again with its password; false with `error` set when the service refuses.
    bool unlock(QString* error);

private:
    bool m_locked = false;
};
