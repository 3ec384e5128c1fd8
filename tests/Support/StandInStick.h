#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A removable stick for a test (scripts/test-servers/stand-in-stick.py): a FUSE file system of
// 64 MiB held in memory, mounted from a device name ("/dev/tessaplume-stick-<test's pid>") the
// machine has no such device for, so only a stand-in disk service knows it. It never outlives its
// test: its server dies with the test, and going it unmounts what is still mounted.
class StandInStick {
public:
    // Sources of the sticks' mounts; the test's process ID follows.
    static inline const QByteArray devicePrefix = "/dev/tessaplume-stick-";

    // Mounts at `mountPoint` (made if missing); `mounted()` says whether that worked.
    explicit StandInStick(const QString& mountPoint);
    ~StandInStick();
    StandInStick(const StandInStick&) = delete;
    StandInStick& operator=(const StandInStick&) = delete;

    bool mounted() const { return m_mounted; }
    QString root() const { return m_mountPoint; }
    QByteArray device() const;
    // Whether the kernel's mount table lists it now.
    bool isInMountTable() const;
    // Unmounts it, which ends its server; what a disk service's unmount does.
    void unmount();

private:
    QString m_mountPoint;
    QProcess m_server;
    bool m_mounted = false;
};
