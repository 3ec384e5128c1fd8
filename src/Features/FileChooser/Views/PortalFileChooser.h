#pragma once

#include "Features/FileChooser/Views/FileChooser.h"
#include "Features/FileChooser/Views/FileListChooser.h"

#include <QDBusConnection>
#include <QVariantMap>

// The desktop's file chooser through its portal (org.freedesktop.portal.FileChooser, OpenFile and
// SaveFile), whose answer names each chosen item by a URI of its bytes. A pick of files and
// folders together, which the portal cannot ask for, and any request the portal fails to take
// go to the app's own chooser. Main thread only; `choose` blocks input to the app's windows, as
// a modal dialog does, until the portal answers.
class PortalFileChooser final : public FileChooser {
public:
    explicit PortalFileChooser(const QDBusConnection& bus);

    // Whether a portal on `bus` offers a file chooser that can choose folders (version 3 and
    // later). Waits for the bus's answer, which may start the portal.
    static bool answers(const QDBusConnection& bus);
    // The options of the portal's method for `request` ("handle_token" aside).
    static QVariantMap options(const FileChooserRequest& request);

    QList<QUrl> choose(QWidget* parent, const FileChooserRequest& request) override;

private:
    QDBusConnection m_bus;
    FileListChooser m_ownChooser;
};
