#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

class FilePropertiesWindow;
class UserDefaults;

// The properties windows of single items: at most one window per item (by standardised path),
// brought to the front when asked for again; a closed window is released and a later request
// opens a new one. Main thread only; one process-wide instance.
class FilePropertiesWindowController {
public:
    static FilePropertiesWindowController& shared();

    // Raises the item's window (neither re-titled nor reloaded), or opens a new one centred on
    // the screen.
    void show(const QUrl& url);

    // The open window of `url`, if any.
    FilePropertiesWindow* window(const QUrl& url) const;
    // How many windows are open.
    qsizetype windowCount() const { return m_windows.size(); }

    // The settings the windows read; the standard defaults unless tests set others.
    void setDefaults(UserDefaults* defaults) { m_defaults = defaults; }

private:
    FilePropertiesWindowController() = default;

    // Each entry leaves with its window's destruction.
    QHash<QString, FilePropertiesWindow*> m_windows;
    UserDefaults* m_defaults = nullptr;
};
