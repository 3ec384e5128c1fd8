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
// the kernel still keeps holds nothing another program needs, and the relay ends at once with
// the app's status, even while the kernel keeps the app's process for a held thread.
//
// Termination signals the relay receives (SIGTERM at logout, SIGHUP, SIGINT) reach the app as
// quit requests through `quitRequests`, never as second signals, so a signal sent to both
// processes at once (to the process group or the session's control group) quits once. SIGKILL of
// the relay kills the app too. The relay mirrors the app's end: its exit status, or the signal
// that killed it.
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

// Ends the app's process with `status`: closes every descriptor, tells the relay, and leaves at
// once without destructors or exit handlers. Any thread; async-signal-safe. Main's return comes
// here too, once the exit handlers registered after `split` have run.
[[noreturn]] void leave(int status);

} // namespace ExitRelay
