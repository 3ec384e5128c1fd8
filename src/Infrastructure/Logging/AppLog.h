#pragma once

#include <QString>

// The app's log categories; each entry carries its category's tag.
enum class LogCategory {
    remoteConnection,
    urlAction,
    menuBar,
    transfer,
    update,
    sidebar,
    navigation,
    fileList,
    panel,
    lifecycle,
    general,
};

// "RemoteConnection", "URLAction", ... the tag written with each entry.
QString logCategoryTag(LogCategory category);

// The logging facade. Every entry goes to the system log (the journal here) on the caller's
// thread, then to a daily file without waiting for it: errors and notices (failures and states
// worth keeping) to the diagnostic file, actions (what the user did) to the action file.
// Never pass a secret. Any thread; nothing here fails or blocks on the disk.
namespace AppLog {
void error(LogCategory category, const QString& message);
void notice(LogCategory category, const QString& message);
void action(LogCategory category, const QString& message);

// System log only, for details that belong in no file: `info` at the info level, `fault` at
// the critical level.
void info(LogCategory category, const QString& message);
void fault(LogCategory category, const QString& message);

// Installs the crash capture once per process (see CrashReporter); later calls do nothing.
void installCrashHandlers();
} // namespace AppLog
