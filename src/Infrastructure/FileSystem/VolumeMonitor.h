#pragma once

#include "Infrastructure/FileSystem/MountEntry.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Tells its owner when volumes are mounted, unmounted or renamed, and answers how large a volume
// is, whether it can be ejected, and ejects it.
//
// Changes come from the kernel's mount table: the table's file signals every change (POLLPRI),
// the monitor re-reads it and calls `onChange` once when the set of volumes differs (system and
// pseudo mounts are ignored, see MountTable). Main thread only.
class VolumeMonitor : public QObject {
    Q_OBJECT
public:
    // Bytes available to the user and bytes of the volume.
    struct CapacityInfo {
        qint64 free = 0;
        qint64 total = 0;

        friend bool operator==(const CapacityInfo&, const CapacityInfo&) = default;
    };

    // What the system says about a volume's device; absent where it says nothing.
    struct Traits {
        std::optional<bool> ejectable;
        std::optional<bool> removable;
        std::optional<bool> internal;
        bool isRootFileSystem = false;
    };

    // `mountInfoPath` is the kernel's table; another file serves tests.
    explicit VolumeMonitor(QString mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                           QObject* parent = nullptr);
    ~VolumeMonitor() override;

    // Called on the main thread after each change of the volumes.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // Begins watching; does nothing while watching. A table that cannot be opened leaves the
    // monitor silent.
    void start();
    // Ends watching.
    void stop();
    bool isWatching() const { return m_notifier != nullptr; }

    // Re-reads the table and calls `onChange` when the volumes differ from the last reading. The
    // table's change signal calls it; does nothing while not watching.
    void checkMountTable();

    // The capacity of the volume holding `url`; nothing when unreadable or when the volume
    // reports no total. Blocking (one statvfs); any thread.
    static std::optional<CapacityInfo> capacityInfo(const QUrl& url);

    // Whether the volume at `url` can be ejected. Blocking (sysfs reads); any thread.
    static bool isEjectable(const QUrl& url);
    // The rule: never the root file system; else ejectable or removable; else known external.
    static bool isEjectable(const Traits& traits);
    // What the system says about the device of the volume at `url`.
    static std::optional<Traits> traits(const QUrl& url);

    // Unmounts the volume at `url` and ejects its drive through the disk service (udisks2).
    // Runs off the main thread; the future carries VolumeError.
    static QFuture<void> eject(const QUrl& url);

private:
    // The mount of `table` holding the local path of `url`, found by the path's bytes.
    static std::optional<MountEntry> mountOf(const QUrl& url, const QList<MountEntry>& table);
    static std::optional<Traits> traits(const QUrl& url, const QList<MountEntry>& table);
    QList<MountEntry> readTable() const;

    QString m_mountInfoPath;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<MountEntry> m_entries;
    std::function<void()> m_onChange;
};
