#pragma once

#include <QUrl>

#include <functional>

// Hands an item to the desktop: a document opens in its default application, an application
// starts. A local item whose name is not UTF-8 goes through the application catalog (GIO), which
// hands the application its bytes. Main thread; returns at once (the desktop starts the program
// detached).
namespace WorkspaceOpener {

using Handler = std::function<bool(const QUrl&)>;

// True when the desktop accepted the request.
bool open(const QUrl& url);

// Replaces what `open` does for the other items (tests record the requests); an empty handler
// brings back the desktop's own.
void setHandler(Handler handler);

} // namespace WorkspaceOpener
