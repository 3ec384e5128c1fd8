#pragma once

#include <QString>
#include <QThreadPool>

#include <chrono>

// A thread pool made once and never destroyed: a pool's destructor waits for its work without
// end, and a call on a mount that stopped answering may never return. When the application object
// goes away, quitting waits for the pool's work at most `quitWait`, then logs `stillRunning`
// (whose %1 is the count of tasks still running) and lets the process end around them. Pools
// made later are waited for first. Any thread.
namespace LastingThreadPool {

QThreadPool* make(const QString& name, int maxThreads, std::chrono::milliseconds quitWait,
                  const QString& stillRunning);

} // namespace LastingThreadPool
