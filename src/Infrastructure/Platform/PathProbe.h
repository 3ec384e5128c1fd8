#pragma once

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// What paths are, asked off the main thread with a bound on the wait, for the places that show
// folders which may lie on a mount that stops answering (NFS, sshfs, a FUSE file system): the
// sidebar, the deck and the recent folders.
namespace PathProbe {

enum class Kind { folder, file, missing, notAnswering };
using Answers = QHash<QString, Kind>;

// How long a place waits for its paths before it marks the silent ones.
inline constexpr std::chrono::milliseconds kPatience{1500};

// Stats every path at once, each on a blocking-work thread of its own, and gives the answers
// once all have come or `patience` has passed: a path still silent then is `notAnswering`, and
// its stat is left to end in the background. A path whose earlier stat has not returned yet is
// `notAnswering` at once, without another thread, so a hung mount ties up at most one thread per
// path. `stat` replaces `statNow` (tests). Any thread, with the main thread's event loop running;
// the future finishes on no particular thread.
using Stat = std::function<Kind(const QString&)>;
QFuture<Answers> probe(const QStringList& paths, std::chrono::milliseconds patience = kPatience,
                       Stat stat = {});

// The kind of one path by one stat on the calling thread (symbolic links followed).
Kind statNow(const QString& path);

// Whether `path` lies on a file system that can stop answering: a network share (NFS, SMB,
// Ceph, ...) or a FUSE file system (sshfs, ...), by the longest mount point of the kernel's
// table that holds it as written (symbolic links are not followed: that would ask the disk).
// Any thread; reads /proc/self/mountinfo.
bool mayStopAnswering(const QString& path);

// The mount point of the file system that holds `path` as written (the longest mount point of the
// kernel's table that holds it; links are not followed); empty when the table cannot be read.
// Any thread; reads /proc/self/mountinfo.
QString mountPointOf(const QString& path);

// Whether the file system holding `path` is known not to answer: a stat on it that a caller
// stopped waiting for (in `probe` or `kindWithin`) has not returned yet. Asks no disk; for work
// that would only be held there, such as previews. Any thread.
bool isNotAnswering(const QString& path);

// The kind of one path for a caller that cannot wait. On a local disk one stat on the calling
// thread; where the file system may stop answering, a stat on the blocking-work pool waited for
// at most `bound`: `notAnswering` when it takes longer, and at once while the mount is known not
// to answer. An earlier stat of the path that has not returned is waited for within the same
// bound before another is started. Any thread.
inline constexpr std::chrono::milliseconds kQuickAnswer{50};
Kind kindWithin(const QString& path, std::chrono::milliseconds bound = kQuickAnswer);

// Where `path` leads with every link followed (the canonical path; empty when a link on the way
// dangles or loops) and the kind of what is there, within a bound as `kindWithin`: for a
// listing that shows a link into a mount that may stop answering. The walk that resolves the
// path stats each component, so it is the bounded work itself.
struct Resolution {
    Kind kind = Kind::missing;
    QString target;
};
Resolution resolveWithin(const QString& path, std::chrono::milliseconds bound = kQuickAnswer);

} // namespace PathProbe
