#pragma once

#include <QUrl>

// Whether a location lies in the user's real home folder, where the app's one-time home grant
// already gives access; locations outside need bookmarks and security-scoped access of their own.
// Any thread.
namespace HomeScope {

// True when `url`'s path, symbolic links resolved, is the real home folder (resolved the same way)
// or lies below it, compared without regard to letter case. Never fails.
bool contains(const QUrl& url);

} // namespace HomeScope
