#pragma once

class ModelContext;
class TransferCenter;

// Process-wide handles that start-up sets once and every layer above may reach. Main thread.
namespace AppRuntime {

// The one transfer queue, or null before start-up has set it (work is then dropped unreported).
TransferCenter* transferCenter();
// Set once at start; the caller keeps ownership for the life of the process. Tests may reset it
// to null.
void setTransferCenter(TransferCenter* center);

// The object store's main context, or null before start-up has set it: for views that no window
// hands it to (the settings window lists the sidebar favourites). Set once at start, like the
// transfer queue.
ModelContext* modelContext();
void setModelContext(ModelContext* context);

} // namespace AppRuntime
