#pragma once

#include "Features/FileChooser/Views/FileChooserDialog.h"

#include <QString>
#include <QTimer>

#include <functional>

// Drives the app's own file chooser as a user does, through its list and buttons: it runs
// modally, so the steps are given before the action that opens it, and run once it is open and
// has listed its first folder.
class FileChooserDriver {
public:
    // Runs `steps` on the next chooser that opens; the steps run inside its modal loop.
    explicit FileChooserDriver(std::function<void(FileChooserDialog&)> steps);
    ~FileChooserDriver();

    // Whether the steps ran.
    bool ran() const { return m_ran; }

    // Waits for the chooser to list the folder it shows.
    static bool waitForListing(FileChooserDialog& chooser);
    // Clicks the name of the listed item shown as `shown` (as the list shows it, "\xE9" for a
    // byte that is not UTF-8), with `modifiers` held; false when none is listed.
    static bool click(FileChooserDialog& chooser, const QString& shown,
                      Qt::KeyboardModifiers modifiers = {});
    // Double-clicks it, and waits for the listing when that entered a folder.
    static bool open(FileChooserDialog& chooser, const QString& shown);
    // Goes to the folder `path` (the app's text form) from the file system's place, one
    // double-click per folder of the path, hidden ones shown where the path goes through one.
    static bool walkTo(FileChooserDialog& chooser, const QString& path);
    // Clicks the default button.
    static void choose(FileChooserDialog& chooser);
    // The names the list shows, in its order.
    static QStringList shownNames(const FileChooserDialog& chooser);

private:
    std::function<void(FileChooserDialog&)> m_steps;
    QTimer m_timer;
    bool m_ran = false;
};
