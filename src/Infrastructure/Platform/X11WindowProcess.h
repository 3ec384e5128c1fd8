#pragma once

#include <sys/types.h>

class QObject;

// Names another process as the owner of the app's windows under X11 ("_NET_WM_PID"): the process
// that stands in for the app (ExitRelay), which launchers, window managers and tools such as
// xdotool know by the id they started. A window manager that kills an unresponsive window's
// process kills the stand-in, and the app with it. No-op off X11. Main thread.
namespace X11WindowProcess {

// Every top-level window made from now on, while `owner` lives, names `process`.
void nameAs(pid_t process, QObject* owner);

} // namespace X11WindowProcess
