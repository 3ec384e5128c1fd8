#include "Features/FileProperties/Views/FilePropertiesWindowController.h"

#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

namespace {

QString key(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

FilePropertiesWindowController& FilePropertiesWindowController::shared()
{
    static FilePropertiesWindowController controller;
    return controller;
}

FilePropertiesWindow* FilePropertiesWindowController::window(const QUrl& url) const
{
    return m_windows.value(key(url));
}

void FilePropertiesWindowController::show(const QUrl& url)
{
    if (FilePropertiesWindow* open = window(url)) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* shown =
        new FilePropertiesWindow(url, m_defaults ? *m_defaults : UserDefaults::standard());
    shown->setAttribute(Qt::WA_DeleteOnClose);
    const QString itemKey = key(url);
    m_windows.insert(itemKey, shown);
    // The window is compared by address only: its destructor has already made it a mere
    // QWidget when this runs.
    QObject::connect(shown, &QObject::destroyed, [this, itemKey, shown] {
        // Only this window's entry; a newer window of the item keeps its own.
        if (m_windows.value(itemKey) == shown)
            m_windows.remove(itemKey);
    });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        shown->move(screen->availableGeometry().center() - shown->rect().center());
    shown->show();
    shown->raise();
    shown->activateWindow();
}
