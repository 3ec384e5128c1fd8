#pragma once

#include <QThreadPool>

// The pool for the app's own work that keeps a core busy: listing, sorting, searching, decoding,
// compressing, freeing large values. Qt's global pool is left to Qt itself, which hands parts of
// large paints and image conversions to it from the main thread and waits for them there: work
// of the app queued in it would hold the main thread for as long as that work runs.
//
// One thread per core, kept, each below the window's threads in priority: with every core busy,
// the window's painting still gets the processor first. Any thread may submit; work that waits
// on a disk or a peer goes to BlockingWorkPool instead. Work still running when the application
// object goes away is waited for then, at most BlockingWorkPool::kQuitWait.
class ComputePool {
public:
    // The one pool; made on first use.
    static QThreadPool* instance();
};
