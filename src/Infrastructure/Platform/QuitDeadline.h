#pragma once

#include <chrono>

// Ends the process a bounded time after quitting began, whatever it still waits for then: a
// main thread held by a mount that stopped answering (so that the quit never even runs), a save
// on a disk that stalls, destroying the window, joining worker threads, the pools' waits when
// the application object goes. A thread held in the kernel by such a call cannot be cancelled:
// the process leaves without it rather than hang for ever (see ExitRelay for what the kernel
// keeps of it then).
namespace QuitDeadline {
// The longest quitting may take, from the quit request (or the termination signal) to the end
// of the process.
inline constexpr std::chrono::milliseconds kBound{5000};

// Starts the thread that keeps the countdown; it waits until `start`. When the time is up the
// process ends with `status` through ExitRelay::leave, without destructors or exit handlers; the
// thread only makes system calls then, so no lock another thread holds can stop it. Call once,
// from main, before the termination signals are handled.
void prepare(int status, std::chrono::milliseconds bound = kBound);

// Quitting has begun: the countdown runs from the first call. Any thread, signal handlers too
// (async-signal-safe); nothing before `prepare`. A termination signal that reaches the relay
// (ExitRelay::quitSignals) starts it too.
void start();
} // namespace QuitDeadline
