#pragma once

#include <QProcess>
#include <QString>

// A FUSE file system that stops answering (scripts/test-servers/hanging-fuse.py), as a dead NFS
// or sshfs server does. It never outlives its test: going, it kills its server and unmounts
// lazily, and mounts under the scratch folder whose server is gone (a killed run) are cleared
// before a new one starts (a left mount makes removing the folder fail with "Transport endpoint
// is not connected").
class SilentMount {
public:
    enum class Silence {
        onRequest,    // answers until `silence()`
        afterListing, // also stops once its top folder has been listed
    };

    // Mounts at `mountPoint` (made if missing); `mounted()` says whether that worked.
    explicit SilentMount(const QString& mountPoint, Silence silence = Silence::onRequest);
    ~SilentMount();
    SilentMount(const SilentMount&) = delete;
    SilentMount& operator=(const SilentMount&) = delete;

    bool mounted() const { return m_mounted; }
    QString root() const { return m_mountPoint; }
    // The one folder inside.
    QString sub() const { return m_mountPoint + QStringLiteral("/sub"); }

    // Every request from now on waits for ever.
    void silence();
    // Whether some caller waits on the mount, within `timeoutMs`.
    bool waitForHeldRequest(int timeoutMs);

    // Lazily unmounts every FUSE mount under the test scratch folder.
    static void clearStaleMounts();

private:
    QString m_mountPoint;
    QProcess m_server;
    QByteArray m_output;
    bool m_mounted = false;
};
