#pragma once

#include <chrono>

// Ends the process a bounded time after quitting began, whatever it still waits for then: a
// save on a disk that stalls, destroying the window, joining worker threads, the pools' waits
// when the application object goes. Such a wait may be on a mount that stopped answering, and a
// thread held in the kernel by such a call cannot be cancelled: the process leaves without it
// rather than hang for ever (see ExitRelay for what the kernel keeps of it then).
// Call once, from the main thread, when quitting begins.
namespace QuitDeadline {
// The longest quitting may take, from the quit request to the end of the process.
inline constexpr std::chrono::milliseconds kBound{5000};

// Starts the countdown on a thread of its own; when it runs out, the process ends with `status`
// through ExitRelay::leave, without destructors or exit handlers. The thread only sleeps and
// then makes system calls, so no lock another thread holds can keep it from ending the process.
// A process that ends first in the usual way takes it with it.
void arm(int status, std::chrono::milliseconds bound = kBound);
} // namespace QuitDeadline
