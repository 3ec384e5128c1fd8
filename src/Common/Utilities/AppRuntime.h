#pragma once

class TransferCenter;

// Process-wide handles that start-up sets once and every layer above may reach. Main thread.
namespace AppRuntime {

// The one transfer queue, or null before start-up has set it (work is then dropped unreported).
TransferCenter* transferCenter();
// Set once at start; the caller keeps ownership for the life of the process. Tests may reset it
// to null.
void setTransferCenter(TransferCenter* center);

} // namespace AppRuntime
