#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Helpers shared by every test executable.
namespace TestSupport {

// Points HOME and the XDG folders at a fresh folder of this process, gives it a desktop of stand-ins
// and a session bus of its own (DesktopStandIns), a view of the mounts without those of FUSE file
// systems it did not make, and keeps the Trash away from the machine's disks; called once before
// Qt starts.
void isolateUserFolders();

// Empties that home and its XDG folders, so that a test finds them as a new process does, also
// when a suite runs whole in one process; before each test. Helpers that live as long as the
// process keep their own files elsewhere.
void emptyUserFolders();

// This process's environment for a program it starts, with HOME and the XDG folders of the user
// at `home` (made, private): the app as a child process sees the test's desktop and bus, and a
// home of its own.
QProcessEnvironment environmentWithHome(const QString& home);

// A new empty folder on a disk-backed file system (the build tree), removed with the object.
std::unique_ptr<QTemporaryDir> makeScratchDir();

// Whether `folder` accepts user extended attributes (tmpfs and some overlays do not).
bool supportsUserXattrs(const QString& folder);

// `relative` under the source tree ("scripts/test-servers/s3rver.sh"). Test sources must not
// find it from __FILE__: the compiler cache makes that path relative to the build folder.
QString sourcePath(const QString& relative);

// The built application and file-manager extension programs.
QString appPath();
QString fileManagerActionsPath();
// The process of the app started as `started`: its child, since the started process only stands
// in for it (ExitRelay); waits for the child to exist; 0 when it never does.
qint64 appProcessId(const QProcess& started);

// Where tests leave screenshots for a person to look at; made on first use.
QString artifactsFolder();

// Writes `contents` to `path`, creating parent folders; fails the calling test on error.
void writeFile(const QString& path, const QByteArray& contents = {});

} // namespace TestSupport
