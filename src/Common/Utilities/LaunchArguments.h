#pragma once

#include <QString>
#include <QStringList>

class URLActionHandler;

// What the app was started with, after the program name: "tessaplume:" URLs, file URLs and
// folder paths. The single-instance hand-over carries them to the running process.
namespace LaunchArguments {

// The arguments with every plain path made absolute against `workingFolder`, so that they mean
// the same in another process; URLs stay as they are.
QStringList absolutised(const QStringList& arguments, const QString& workingFolder);

// Hands each argument to `handler`: a "tessaplume:" URL to `handle`, a file URL or an absolute
// path to `openFolder`; anything else is ignored. Main thread.
void route(const QStringList& arguments, URLActionHandler& handler);

} // namespace LaunchArguments
