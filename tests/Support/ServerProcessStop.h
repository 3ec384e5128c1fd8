#pragma once

#include <QProcess>

// Ends a test server's process: asks it to end, as a stop would, then kills it when it has not
// within a few seconds.
inline void stopServerProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
