#pragma once

#include <QFuture>
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Picture decodes of the previews: on a pool of their own that runs at most `kConcurrentDecodes`
// at once (each bounded in pixels and memory by the decoder, and in time: only regular files are
// read, and a desktop thumbnailer is waited for at most its time limit), so paging fast through a
// folder of huge images never decodes many at a time and no decode holds a thread for good. A
// decode whose preview went away before its turn came is skipped. Any thread.
namespace PreviewDecode {

inline constexpr int kConcurrentDecodes = 2;

// A flag the preview clears when it goes away; decodes read it when their turn comes.
using Wanted = std::shared_ptr<std::atomic<bool>>;

Wanted makeWanted();

QFuture<std::optional<QImage>> run(Wanted wanted, std::function<std::optional<QImage>()> work);

// Blocks until every decode started or queued so far has ended, at most `msecs`; false when one
// was still running then. Quitting waits for the pool the same way. For shutdown and tests only.
bool waitForDone(int msecs);

} // namespace PreviewDecode
