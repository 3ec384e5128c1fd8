#include "Common/UI/ShareMenu.h"

#include "Domain/Support/Localization.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"
#include "Infrastructure/Platform/ProgramCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QStandardPaths>
#include <QWidget>

namespace ShareMenu {

QList<Target> targets(const QList<QUrl>& urls, const std::function<QString(const QString&)>& find)
{
    QList<Target> result;
    if (urls.isEmpty())
        return result;
    if (const QString mail = find(QStringLiteral("xdg-email")); !mail.isEmpty()) {
        QStringList arguments;
        for (const QUrl& url : urls)
            arguments << QStringLiteral("--attach") << url.toLocalFile();
        result.append({L10n::text("share.mail"), mail, arguments});
    }
    return result;
}

void send(const Target& target)
{
    const QString what = L10n::format(QStringLiteral("share.failed %@"), {target.title});
    // xdg-email hands the files to whatever handles "mailto:"; without one it can only fail.
    if (!ApplicationCatalog::shared().defaultForScheme(QStringLiteral("mailto"))) {
        LaunchFailureReport::report(what, L10n::text("share.mail.no_program"));
        return;
    }
    // The files' names go to the program as their bytes. The app object hears of its end: it
    // outlives a closed window, and the mail program it starts is never stopped by the app
    // quitting.
    ProgramCommand::start(
        ProgramCommand::fromText(target.program, target.arguments), QCoreApplication::instance(),
        [what](const ProgramCommand::Outcome& outcome) {
            if (!outcome.failure.isEmpty()) {
                LaunchFailureReport::report(what, outcome.failure);
                return;
            }
            if (outcome.exitCode == 0)
                return;
            QString reason = QString::fromLocal8Bit(outcome.standardError).trimmed();
            if (reason.isEmpty())
                reason = L10n::format(QStringLiteral("share.exit_code %lld"),
                                      {QString::number(outcome.exitCode.value_or(-1))});
            LaunchFailureReport::report(what, reason);
        });
}

void present(const QList<QUrl>& urls)
{
    QWidget* window = QApplication::activeWindow();
    if (urls.isEmpty())
        return;
    const QList<Target> available =
        targets(urls, [](const QString& name) { return QStandardPaths::findExecutable(name); });
    auto* menu = new QMenu(window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Without a sharing program the command still answers, instead of doing nothing.
    if (available.isEmpty())
        menu->addAction(L10n::text("share.none"))->setEnabled(false);
    for (const Target& target : available) {
        QString title = target.title;
        menu->addAction(title.replace(u'&', QStringLiteral("&&")), [target] { send(target); });
    }
    menu->popup(window ? window->mapToGlobal(window->rect().center()) : QCursor::pos());
}

} // namespace ShareMenu
