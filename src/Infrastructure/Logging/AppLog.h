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

// The logging facade. Every entry goes to the system log (the journal here); errors and notices
// are failures and states worth keeping, actions are what the user did. Never pass a secret.
// Any thread.
namespace AppLog {
void error(LogCategory category, const QString& message);
void notice(LogCategory category, const QString& message);
void action(LogCategory category, const QString& message);
} // namespace AppLog
