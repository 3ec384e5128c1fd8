#pragma once

#include <QtGlobal>

#include <functional>

// How the copy engine walks through the bytes of a file: in steps of `stepBytes`, each followed
// by one look at the cancel flag, one progress update and a call of `afterStep` (on the copying
// thread, with the bytes of that file copied so far). The app keeps the defaults; tests take
// small steps and hold a copy midway in `afterStep`. Plain value, any thread.
struct CopyPacing {
    // A second or less on any disk, and few enough system calls not to slow a large copy.
    qint64 stepBytes = qint64(32) << 20;
    std::function<void(qint64 copied)> afterStep;
};
