/*
 * Picks the portal's chooser or the app's own and keeps that pick for the process.
 */
#include "Features/FileChooser/Views/FileChooser.h"

#include "Features/FileChooser/Views/FileListChooser.h"
#include "Features/FileChooser/Views/PortalFileChooser.h"

std::unique_ptr<FileChooser> FileChooser::forBus(const QDBusConnection& bus)
{
    if (PortalFileChooser::answers(bus))
        return std::make_unique<PortalFileChooser>(bus);
    return std::make_unique<FileListChooser>();
}

FileChooser& FileChooser::shared()
{
    // The static is set up on the first call only, so a portal that appears on the bus later is
    // not taken up.
    static const std::unique_ptr<FileChooser> chooser = forBus(QDBusConnection::sessionBus());
    return *chooser;
}

std::optional<QUrl> FileChooser::chooseOne(QWidget* parent, const FileChooserRequest& request)
{
    const QList<QUrl> chosen = shared().choose(parent, request);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}
