#include "Common/UI/ShareMenu.h"

#include "Domain/Support/Localization.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QProcess>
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
        menu->addAction(title.replace(u'&', QStringLiteral("&&")),
                        [target] { QProcess::startDetached(target.program, target.arguments); });
    }
    menu->popup(window ? window->mapToGlobal(window->rect().center()) : QCursor::pos());
}

} // namespace ShareMenu
