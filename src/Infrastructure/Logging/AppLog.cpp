#include "Infrastructure/Logging/AppLog.h"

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
    return QStringLiteral("General");
}

namespace {

void writeSystemLog(int priority, LogCategory category, const QString& message)
{
    static const bool opened = [] {
        ::openlog("co.quenby.Tessaplume", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    const QByteArray line =
        ('[' + logCategoryTag(category) + QStringLiteral("] ") + message).toUtf8();
    ::syslog(priority, "%s", line.constData());
}

} // namespace

namespace AppLog {

void error(LogCategory category, const QString& message)
{
    writeSystemLog(LOG_ERR, category, message);
}

void notice(LogCategory category, const QString& message)
{
    writeSystemLog(LOG_NOTICE, category, message);
}

void action(LogCategory category, const QString& message)
{
    writeSystemLog(LOG_INFO, category, message);
}

} // namespace AppLog
