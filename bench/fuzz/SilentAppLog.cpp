// The app's logging facade for fuzz runs: every message is dropped. A run reads thousands of
// damaged inputs a second, and each would otherwise reach the system journal and the log files.

#include "Infrastructure/Logging/AppLog.h"

QString logCategoryTag(LogCategory)
{
    return {};
}

namespace AppLog {

void error(LogCategory, const QString&) {}
void notice(LogCategory, const QString&) {}
void action(LogCategory, const QString&) {}
void info(LogCategory, const QString&) {}
void fault(LogCategory, const QString&) {}
void installCrashHandlers() {}

} // namespace AppLog
