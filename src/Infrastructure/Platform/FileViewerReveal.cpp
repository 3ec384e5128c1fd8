#include "Infrastructure/Platform/FileViewerReveal.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>

namespace {

FileViewerReveal::FolderOpener& installedOpener()
{
    static FileViewerReveal::FolderOpener opener;
    return opener;
}

// The first item's folder with the desktop's folder handler; `busFailure` says why the bus did
// not answer, for the report when this fails too.
void openFolderInstead(const QUrl& item, const QString& busFailure)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(item.toLocalFile()).path());
    const FileViewerReveal::FolderOpener& opener = installedOpener();
    const std::optional<QString> failure =
        opener ? opener(folder) : ApplicationCatalog::shared().openWithDefault(folder);
    if (!failure)
        return;
    LaunchFailureReport::report(L10n::format(QStringLiteral("launch.reveal.failed %@"),
                                             {FileNameBytes::displayedName(item)}),
                                busFailure + QStringLiteral("\n") + *failure);
}

} // namespace

namespace FileViewerReveal {

void reveal(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderInstead(urls.first(), L10n::text("launch.reveal.no_session_bus"));
        return;
    }
    QStringList uris;
    for (const QUrl& url : urls)
        uris << url.toString(QUrl::FullyEncoded);
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       service, QStringLiteral("ShowItems"));
    call << uris << QString();
    // The bus starts a file manager that offers the interface; its answer says whether one did.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, first = urls.first()] {
                         const QDBusPendingReply<> reply = *watcher;
                         if (reply.isError())
                             openFolderInstead(first, reply.error().name() + QStringLiteral(": ")
                                                          + reply.error().message());
                         watcher->deleteLater();
                     });
}

void setFolderOpener(FolderOpener opener)
{
    installedOpener() = std::move(opener);
}

} // namespace FileViewerReveal
