#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class URLActionHandler;

// What the app was started with, after the program name: "tessaplume:" URLs, file URLs and
// folder paths, each kept as the caller's bytes (in their text form, FileNameBytes). The
// single-instance hand-over carries them to the running process, resolved in the caller.
namespace LaunchArguments {

// The command line parted before QApplication reads it, for Qt takes "-reverse" or "-style" as
// options of its own even where they name folders. An argument that names an item in
// `workingFolder` (bytes), or follows "--", is the app's; an option before "--" that names
// nothing is Qt's, with the value of the Qt options that take one.
struct CommandLine {
    // The app's arguments, text form, in order.
    QStringList arguments;
    // argv[0] and Qt's arguments: pointers into argv, for QApplication.
    std::vector<char*> qtArguments;
};
CommandLine parted(int argc, char** argv, const QByteArray& workingFolder);

// The working folder of this process, text form; empty when it cannot be read.
QString workingFolder();

// The arguments with every plain path and file URL ("file:///a", "file:notes") made an absolute
// path against `workingFolder`, so that they mean the same in another process; "tessaplume:"
// URLs and anything else stay as they are.
QStringList absolutised(const QStringList& arguments, const QString& workingFolder);

// Hands each argument to `handler`: a "tessaplume:" URL to `handle`, an absolute path of a folder
// to `openFolder`. Returns the others, each as shown to the user (unambiguously): what cannot be
// opened is refused, never dropped in silence. Main thread.
QStringList route(const QStringList& arguments, URLActionHandler& handler);

} // namespace LaunchArguments
