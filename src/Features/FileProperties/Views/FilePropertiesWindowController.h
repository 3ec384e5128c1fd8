#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

// The properties windows of single items: one window per item (by standardised path), brought to
// the front when asked for again. Main thread only; one process-wide instance.
class FilePropertiesWindowController {
public:
    static FilePropertiesWindowController& shared();

    // Raises the item's window, or opens a new one titled with the item's name.
    void show(const QUrl& url);

    // The open window of `url`, if any.
    QWidget* window(const QUrl& url) const;

private:
    FilePropertiesWindowController() = default;

    QHash<QString, QPointer<QWidget>> m_windows;
};
