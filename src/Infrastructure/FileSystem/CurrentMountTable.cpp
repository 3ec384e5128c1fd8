#include "Infrastructure/FileSystem/CurrentMountTable.h"

#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/Platform/DescriptorContents.h"

#include <QByteArray>

#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <unistd.h>

std::shared_ptr<const QList<MountEntry>> CurrentMountTable::entries()
{
    static std::mutex lock;
    static std::shared_ptr<const QList<MountEntry>> current;
    // Opened once, the file is never closed: its marks tell every change from then on.
    static const int descriptor = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    // Each poll reports a change once, so it is asked under the lock: a caller that saw no change
    // must find the table the one that saw it has read, not the one before (a sidebar rebuilt
    // after an unmount kept the gone volume while a probe that took the change had yet to read).
    const std::lock_guard<std::mutex> guard(lock);
    pollfd watched{descriptor, POLLPRI, 0};
    const bool changed = ::poll(&watched, 1, 0) != 0;
    if (changed || !current) {
        const std::optional<QByteArray> text =
            ::lseek(descriptor, 0, SEEK_SET) == 0 ? descriptorContents(descriptor) : std::nullopt;
        current = text ? std::make_shared<const QList<MountEntry>>(MountTable::parse(*text))
                       : nullptr;
    }
    return current;
}
