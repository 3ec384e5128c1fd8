#pragma once

#include <QUrl>

// Access to the user's real home folder on a system without a sandbox: nothing has to be granted,
// so "starting access" means the folder is there and this process may list it. Any thread;
// blocking (a few stat calls).
namespace HomeFolderAccess {

// Starts access to `folder` (counted, as every access is) and tells whether it is
// an existing folder this process can read and enter. A refused folder keeps no access open.
bool startAccess(const QUrl& folder);

} // namespace HomeFolderAccess
