#include "Common/Utilities/DragModifierResolver.h"

#include "Infrastructure/FileSystem/MountTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <mutex>

namespace DragModifierResolver {

// The kernel builds the table from memory, so reading it never waits on a device; a drag asks
// on every pointer move, so one reading serves for a second.
QList<MountEntry> currentMounts()
{
    static std::mutex mutex;
    static QList<MountEntry> mounts;
    static QElapsedTimer age;
    std::lock_guard lock(mutex);
    if (!age.isValid() || age.elapsed() > 1000) {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        mounts = table.open(QIODevice::ReadOnly) ? MountTable::parse(table.readAll())
                                                 : QList<MountEntry>();
        age.start();
    }
    return mounts;
}

Qt::DropAction operation(Qt::KeyboardModifiers modifiers, Qt::DropActions sourceActions,
                         bool sameVolume)
{
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    Qt::DropAction action = sameVolume ? Qt::MoveAction : Qt::CopyAction;
    if (control && shift)
        action = Qt::LinkAction;
    else if (control || modifiers.testFlag(Qt::AltModifier))
        action = Qt::CopyAction;
    else if (shift)
        action = Qt::MoveAction;
    // What the source does not offer is not done: its items are copied instead.
    if (action != Qt::CopyAction && !sourceActions.testFlag(action))
        return Qt::CopyAction;
    return action;
}

FileDropAction fileAction(Qt::KeyboardModifiers modifiers, Qt::DropActions sourceActions,
                          bool anyOnDestinationVolume, bool anyOnOtherVolume)
{
    const auto asFileAction = [](Qt::DropAction action) {
        switch (action) {
        case Qt::MoveAction:
            return FileDropAction::move;
        case Qt::LinkAction:
            return FileDropAction::link;
        default:
            return FileDropAction::copy;
        }
    };
    const FileDropAction here = asFileAction(operation(modifiers, sourceActions, true));
    const FileDropAction elsewhere = asFileAction(operation(modifiers, sourceActions, false));
    if (!anyOnOtherVolume || here == elsewhere)
        return here;
    if (!anyOnDestinationVolume)
        return elsewhere;
    return FileDropAction::moveWithinFileSystem;
}

Qt::DropAction cursorAction(FileDropAction action)
{
    switch (action) {
    case FileDropAction::move:
    case FileDropAction::moveToTrash:
        return Qt::MoveAction;
    case FileDropAction::link:
        return Qt::LinkAction;
    case FileDropAction::copy:
    case FileDropAction::moveWithinFileSystem:
        break;
    }
    return Qt::CopyAction;
}

bool isSameVolume(const QUrl& source, const QUrl& destination, const QList<MountEntry>& mounts)
{
    const auto from = MountTable::mountOf(mounts, QDir::cleanPath(source.toLocalFile()));
    const auto to = MountTable::mountOf(mounts, QDir::cleanPath(destination.toLocalFile()));
    if (!from || !to)
        return true;
    return from->device == to->device;
}

bool isSameVolume(const QUrl& source, const QUrl& destination)
{
    return isSameVolume(source, destination, currentMounts());
}

} // namespace DragModifierResolver
