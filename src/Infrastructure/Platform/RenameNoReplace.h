#pragma once

#include <QString>

// Renames `from` to `to` in one step unless something already exists at `to`, which then stays
// untouched (the check and the rename are one system call, so no race can replace it).
// Returns 0, or the system's error number (EEXIST when `to` exists). Any thread.
int renameNoReplace(const QString& from, const QString& to);
