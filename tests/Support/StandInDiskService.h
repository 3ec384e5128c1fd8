#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The desktop's disk service (udisks2) on the test's own system bus (PrivateSessionBus), standing
// in for the machine's: it knows one removable drive with one file system, answers what the app
// asks about it (label, drive, ejectable) and unmounts it when asked; every other device is
// unknown to it. Main thread; calls from the app's workers are answered as the main thread's event
// loop runs.
class StandInDiskService {
public:
    struct Disk {
        QByteArray device; // "/dev/..."
        QString label;
        // Run on the service's Unmount call.
        std::function<void()> unmount;
    };

    explicit StandInDiskService(Disk disk);
    ~StandInDiskService();
    StandInDiskService(const StandInDiskService&) = delete;
    StandInDiskService& operator=(const StandInDiskService&) = delete;

    // Whether it holds the service's name on the bus.
    bool registered() const { return m_registered; }
    // The methods called so far, in order ("ResolveDevice /dev/...", "Unmount", "Eject").
    QStringList calls() const;

private:
    struct Objects;
    std::unique_ptr<Objects> m_objects;
    bool m_registered = false;
};
