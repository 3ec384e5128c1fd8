#pragma once

#include <QByteArray>

#include <cstdint>

// One event of the kernel's inotify queue, copied out of the read buffer. `watch` is -1 for a
// queue overflow (IN_Q_OVERFLOW), which stands for "anything may have changed".
struct InotifyEvent {
    int watch = -1;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    // The child's name in the watched folder (raw file-system bytes); empty for the folder itself.
    QByteArray name;
};
