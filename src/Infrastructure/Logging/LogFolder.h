#pragma once

#include <QString>

// The folder of the daily log files (diagnostic, action, transfer) and of the fatal-signal lines.
// Any thread.
namespace LogFolder {

// The app's log folder (AppFolders::logs()), or the override; empty when there is none.
QString path();

// Points the writers at another folder; an empty text means "no log folder", a null text
// restores the default. Tests only.
void setOverride(const QString& folder);

} // namespace LogFolder
