#pragma once

#include <chrono>

// Ends the process a bounded time after quitting has saved what the user did. What is left then
// (destroying the window, joining worker threads, the pools' waits when the application object
// goes) may wait on a mount that stopped answering, and a thread held in the kernel by such a
// call cannot be cancelled: the process leaves without it rather than hang for ever.
// Call once, from the main thread, after the last save.
namespace QuitDeadline {
// The longest the rest of quitting may take once the state is saved.
inline constexpr std::chrono::milliseconds kAfterSave{5000};

// Starts the countdown; when it runs out, the process ends with `status` without running
// destructors or exit handlers. A process that ends first in the usual way takes it with it.
void arm(int status, std::chrono::milliseconds bound = kAfterSave);
} // namespace QuitDeadline
