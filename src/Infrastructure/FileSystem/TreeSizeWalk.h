#pragma once

#include <QByteArray>

#include <functional>

// The logical size of every regular file below a folder, walked by several threads at once.
// Each thread reads its folders relative to their parent's open descriptor (openat, fstatat), so
// no path is resolved again from the root for every entry; a thread that would leave another one
// idle hands it a folder of its own. At most `kHeldLevels` folders stay open per thread: deeper
// ones are opened by their full path once the thread is done above them, so deep trees never run
// out of descriptors.
//
// Blocking, on the calling thread and `threads` - 1 more that it starts and joins. `isCancelled`
// is asked at every entry, from every thread.
namespace TreeSizeWalk {

constexpr int kHeldLevels = 32;

// The sum below `folder` (bytes; followed when it is a link, links inside it are not). A folder
// that cannot be read counts 0; unreadable parts are skipped; hard links count once per link.
qint64 sum(const QByteArray& folder, const std::function<bool()>& isCancelled, int threads);

} // namespace TreeSizeWalk
