#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The share picker: a menu of what the desktop offers for sending files (mail with the files
// attached), shown at the centre of the active window. Every target runs a program directly
// with the files as separate arguments, never through a shell; a target that fails says why.
// Main thread.
namespace ShareMenu {

struct Target {
    QString title;
    QString program;
    QStringList arguments;
};

// The targets available for `urls`; `find` gives the full path of an installed program.
QList<Target> targets(const QList<QUrl>& urls, const std::function<QString(const QString&)>& find);

// Shows the menu; nothing for no URLs, no active window or no target.
void present(const QList<QUrl>& urls);

// Runs a target; a desktop without a mail program, a program that does not start or one that
// ends in failure is reported with its reason (LaunchFailureReport).
void send(const Target& target);

} // namespace ShareMenu
