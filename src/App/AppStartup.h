#pragma once

#include <QString>

#include <memory>

class ObjectStore;
class QWidget;

// The start of the app before any window exists: text tables, tag names, log sinks and the
// object store. Main thread, once per process.
namespace AppStartup {

// Loads the text table and the standard tag names, routes remote activity to its day file,
// makes sure the toolbar has an icon theme, and shows every failed start the user asked for.
void prepareServices();

// Tells the user, on stderr and (on a real screen) in a dialog, that the running instance holds
// the claim but does not answer, so this start did nothing.
void reportUnansweredInstance();
// The same for a start that cannot tell whether another runs: the folder or socket at `path`
// cannot be used, for the system's `reason`.
void reportUnavailableInstance(const QString& path, const QString& reason);

// Loads Qt's image format plugins on a worker while the window is being built. The first picture
// read loads every one of them, with their libraries, to ask which reads its format: the main
// thread's first icon then finds them loaded.
void preloadImageFormats();

// Sweeps, off the main thread, the temporaries a crash left in the folders earlier copies and
// moves wrote into.
void sweepTransferLeftovers();

// Opens the object store at `filePath`. A damaged store is moved aside untouched, logged, and
// replaced by a fresh one; then `recoveryNotice` (when given) receives the text the user is to
// be shown. On any other failure logs and returns null with the text the user is shown ("Failed
// to initialize ModelContainer: " and the reason) in `failure`; the store's file is left as it
// was.
std::unique_ptr<ObjectStore> openObjectStore(const QString& filePath, QString& failure,
                                             QString* recoveryNotice = nullptr);

// Start-up phases for the start-up benchmark: when the environment variable
// TESSAPLUME_STARTUP_TRACE holds the launch time in nanoseconds since the epoch (as `date +%s%N`
// prints it), prints "startup <phase> <milliseconds since launch> <milliseconds the main thread
// spent on a CPU>" to stderr; otherwise nothing.
void tracePhase(const char* phase);

// Traces "first-paint" when `window` paints for the first time.
void traceFirstPaint(QWidget& window);

} // namespace AppStartup
