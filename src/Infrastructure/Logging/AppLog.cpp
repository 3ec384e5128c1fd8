/*
 * Sends each entry to the system log on the calling thread, then hands errors and notices to
 * DiagnosticLog and actions to ActionLog, whose append calls take the file copy. Entries of info
 * and fault stop at the system log. Both destinations get the same tag from logCategoryTag, so an
 * event can be matched between them.
 */
#include "Infrastructure/Logging/AppLog.h"

#include "Infrastructure/Logging/ActionLog.h"
#include "Infrastructure/Logging/CrashReporter.h"
#include "Infrastructure/Logging/DiagnosticLog.h"

#include <syslog.h>

QString logCategoryTag(LogCategory category)
{
    switch (category) {
    case LogCategory::remoteConnection:
        return QStringLiteral("RemoteConnection");
    case LogCategory::urlAction:
        return QStringLiteral("URLAction");
    case LogCategory::menuBar:
        return QStringLiteral("MenuBar");
    case LogCategory::transfer:
        return QStringLiteral("Transfer");
    case LogCategory::update:
        return QStringLiteral("Update");
    case LogCategory::sidebar:
        return QStringLiteral("Sidebar");
    case LogCategory::navigation:
        return QStringLiteral("Navigation");
    case LogCategory::fileList:
        return QStringLiteral("FileList");
    case LogCategory::panel:
        return QStringLiteral("Panel");
    case LogCategory::lifecycle:
        return QStringLiteral("Lifecycle");
    case LogCategory::general:
        return QStringLiteral("General");
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new category lacks its tag.
    return QStringLiteral("General");
}

namespace {

void writeSystemLog(int priority, LogCategory category, const QString& message)
{
    // The initialiser of a function-local static runs once even when several threads log their
    // first entry together, so openlog precedes the first syslog call.
    static const bool opened = [] {
        ::openlog("co.quenby.Tessaplume", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    // A zero argument returns the current mask without changing it, so a masked priority skips
    // building the text.
    if ((::setlogmask(0) & LOG_MASK(priority)) == 0)
        return;
    // The journal has no category field for syslog(3) callers; the tag leads the text instead.
    const QByteArray line =
        ('[' + logCategoryTag(category) + QStringLiteral("] ") + message).toUtf8();
    ::syslog(priority, "%s", line.constData());
}

} // namespace

namespace AppLog {

void error(LogCategory category, const QString& message)
{
    writeSystemLog(LOG_ERR, category, message);
    DiagnosticLog::shared().append(QStringLiteral("ERROR"), logCategoryTag(category), message);
}

void notice(LogCategory category, const QString& message)
{
    writeSystemLog(LOG_NOTICE, category, message);
    DiagnosticLog::shared().append(QStringLiteral("NOTICE"), logCategoryTag(category), message);
}

void action(LogCategory category, const QString& message)
{
    writeSystemLog(LOG_INFO, category, message);
    ActionLog::shared().append(logCategoryTag(category), message);
}

void info(LogCategory category, const QString& message)
{
    writeSystemLog(LOG_INFO, category, message);
}

void fault(LogCategory category, const QString& message)
{
    // No file copy here: the terminate handler in CrashReporter has already written its report to
    // the diagnostic file when it calls this.
    writeSystemLog(LOG_CRIT, category, message);
}

void installCrashHandlers()
{
    CrashReporter::install();
}

} // namespace AppLog
