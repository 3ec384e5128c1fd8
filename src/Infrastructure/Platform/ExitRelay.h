#pragma once

#include <sys/types.h>

// The process that the session (or a shell, or a launcher) started stands in for the app until the
// app has finished quitting, and then ends with the app's status.
//
// A thread held in the kernel by a file system that stopped answering (a FUSE server, a hard NFS
// mount) cannot be killed, not even by `_exit`: the other threads end and the process turns
// zombie, but the kernel keeps it, with its memory and its open files, until that call returns,
// and whoever started it waits for it until then. So `split` forks at start-up: the app runs in
// the child, the started process only relays. When the app leaves (`leave`), it first closes
// every descriptor (the X connection, the single-instance lock and socket, pipes), so whatever
// the kernel still keeps holds nothing another program needs; and the relay ends with the app's
// status as soon as the app has announced its end (`announce`: its window and single-instance
// claim are gone), even while the app's process still releases the rest or is kept by the kernel
// for a held thread.
//
// Termination signals the relay receives (SIGTERM at logout, SIGHUP, SIGINT) reach the app as
// quit requests through `quitRequests`, never as second signals, so a signal sent to both
// processes at once (to the process group or the session's control group) quits once. SIGKILL of
// the relay kills the app too, until the app has announced its end. The relay mirrors the app's
// end: its exit status, or the signal that killed it.
namespace ExitRelay {

// Call first in main, while the process has one thread. Returns in the app's process; in the
// started one it relays until the app has ended and never returns. Without a relay (no fork
// possible) the app runs in the started process, as before.
void split();

// The started process, which launchers, window managers and tools know as the app's; 0 without
// a relay.
pid_t relayProcess();

// A descriptor that turns readable with one byte (the signal's number) for each termination
// signal the relay received; -1 without a relay. Main thread.
int quitRequests();
// The same bytes on a descriptor of its own, for the quit deadline's thread, which must learn of
// them even while the main thread is held; -1 without a relay.
int quitSignals();

// Tells the relay that the app has ended with `status`, for the moment when nothing of it is left
// that a user or a new start could meet (its windows and its single-instance claim are gone);
// the relay ends then, while the process releases the rest, which may wait on a silent mount
// (bounded by QuitDeadline). Only the first word counts. Any thread; async-signal-safe.
void announce(int status);

// Ends the app's process with `status`: closes every descriptor, tells the relay (unless
// `announce` did), and leaves at once without destructors or exit handlers. Any thread;
// async-signal-safe. Main's return comes here too, once the exit handlers registered after
// `split` have run.
[[noreturn]] void leave(int status);

} // namespace ExitRelay
