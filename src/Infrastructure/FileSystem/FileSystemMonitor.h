#pragma once

#include <QUrl>

#include <functional>
#include <memory>

// Tells its owner that something changed in a folder or anywhere below it. What changed is not
// said: every batch of kernel events, whatever it holds, is one call of the handler; coalescing
// bursts is the owner's business (see Debouncer).
//
// Built on the shared InotifyHub. Folders created or moved in below the watched folder are
// watched as they appear; folders moved out are dropped. A lost event queue counts as one change.
// Symbolic links below the folder are not followed.
//
// `start` and `stop` are for the main thread and return at once: the folder tree is walked and
// watched on the hub's thread. The handler runs on the hub's thread and must only hand the work
// on (post to the main thread); it is never called once `stop` has returned. Watching that cannot
// be set up leaves the owner with explicit reloads only, silently.
class FileSystemMonitor {
public:
    using Handler = std::function<void()>;

    FileSystemMonitor();
    // Stops watching.
    ~FileSystemMonitor();
    FileSystemMonitor(const FileSystemMonitor&) = delete;
    FileSystemMonitor& operator=(const FileSystemMonitor&) = delete;

    // Stops any running watch, then watches `folder` (its path as given, links not resolved) and
    // calls `handler` for every change.
    void start(const QUrl& folder, Handler handler);

    // Stops watching and drops the handler. Waits for a handler call under way.
    void stop();

    bool isWatching() const { return m_session != nullptr; }

private:
    class Session;
    std::shared_ptr<Session> m_session;
};
