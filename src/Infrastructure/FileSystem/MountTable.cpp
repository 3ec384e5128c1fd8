#include "Infrastructure/FileSystem/MountTable.h"

#include "Domain/Support/FileNameBytes.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace {

// Paths in mountinfo escape space, tab, line feed and backslash as three octal digits.
QString unescape(const QByteArray& field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at, char highest) {
            return at < field.size() && field[at] >= '0' && field[at] <= highest;
        };
        if (field[i] == '\\' && isOctal(i + 1, '3') && isOctal(i + 2, '7') && isOctal(i + 3, '7')) {
            decoded +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return FileNameBytes::toText(decoded);
}

bool isBelowOrAt(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

bool sameFileSystem(const MountEntry& a, const MountEntry& b)
{
    return a.mountID == b.mountID
           || (a.device == b.device && a.root == b.root && a.fileSystemType == b.fileSystemType);
}

} // namespace

QList<MountEntry> MountTable::parse(const QByteArray& mountInfo)
{
    QList<MountEntry> entries;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size())
            continue;
        bool idOK = false;
        bool parentOK = false;
        MountEntry entry;
        entry.mountID = fields[0].toInt(&idOK);
        entry.parentID = fields[1].toInt(&parentOK);
        if (!idOK || !parentOK)
            continue;
        entry.device = QString::fromLatin1(fields[2]);
        entry.root = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        entry.fileSystemType = QString::fromLatin1(fields[separator + 1]);
        entry.source = unescape(fields[separator + 2]);
        entries.append(std::move(entry));
    }
    return entries;
}

bool MountTable::isVolume(const MountEntry& entry)
{
    static const QSet<QString> pseudoTypes = {
        QStringLiteral("proc"),
        QStringLiteral("sysfs"),
        QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),
        QStringLiteral("tmpfs"),
        QStringLiteral("ramfs"),
        QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),
        QStringLiteral("debugfs"),
        QStringLiteral("tracefs"),
        QStringLiteral("configfs"),
        QStringLiteral("fusectl"),
        QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"),
        QStringLiteral("pstore"),
        QStringLiteral("bpf"),
        QStringLiteral("autofs"),
        QStringLiteral("binfmt_misc"),
        QStringLiteral("efivarfs"),
        QStringLiteral("nsfs"),
        QStringLiteral("rpc_pipefs"),
        QStringLiteral("selinuxfs"),
        QStringLiteral("squashfs"),
        QStringLiteral("overlay"),
        QStringLiteral("fuse.portal"),
        QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.lxcfs"),
    };
    if (pseudoTypes.contains(entry.fileSystemType))
        return false;
    const QString& point = entry.mountPoint;
    if (isBelowOrAt(point, QStringLiteral("/run")))
        return point.startsWith(QStringLiteral("/run/media/"));
    for (const QString& system : {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                  QStringLiteral("/dev"), QStringLiteral("/snap")}) {
        if (isBelowOrAt(point, system))
            return false;
    }
    return true;
}

MountTableChange MountTable::diff(const QList<MountEntry>& before, const QList<MountEntry>& after)
{
    QList<MountEntry> left;
    QList<MountEntry> came;
    for (const MountEntry& old : before) {
        if (isVolume(old) && !after.contains(old))
            left.append(old);
    }
    for (const MountEntry& now : after) {
        if (isVolume(now) && !before.contains(now))
            came.append(now);
    }
    MountTableChange change;
    for (const MountEntry& old : std::as_const(left)) {
        const auto match = std::find_if(came.begin(), came.end(), [&](const MountEntry& now) {
            return sameFileSystem(old, now) && old.mountPoint != now.mountPoint;
        });
        if (match == came.end()) {
            change.unmounted.append(old);
            continue;
        }
        change.renamed.append({old, *match});
        came.erase(match);
    }
    change.mounted = came;
    return change;
}

std::optional<MountEntry> MountTable::mountOf(const QList<MountEntry>& entries, const QString& path)
{
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : entries) {
        const bool holds = entry.mountPoint == QLatin1String("/")
                           || isBelowOrAt(path, entry.mountPoint);
        if (holds && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = &entry;
    }
    return best ? std::optional(*best) : std::nullopt;
}
