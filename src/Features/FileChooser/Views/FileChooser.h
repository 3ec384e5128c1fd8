#pragma once

#include "Features/FileChooser/ViewModels/FileChooserRequest.h"

#include <QDBusConnection>
#include <QList>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

// Where the user chooses a file or folder: every chooser of the app asks through this, so that
// every name the file system allows can be listed and chosen, whatever its bytes (Qt's own file
// dialog lists and returns names as UTF-8 text only). The desktop's file chooser answers through
// its portal where one answers on the session bus, else the app's own chooser on its file list.
// Main thread only; `choose` runs modally.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // The chosen items as the app's URLs of their bytes, in the order chosen; empty when the
    // user cancelled.
    virtual QList<QUrl> choose(QWidget* parent, const FileChooserRequest& request) = 0;

    // The chooser of the process, picked once, on the first call, from the session bus.
    static FileChooser& shared();
    // The desktop's portal when it answers on `bus` with a file chooser, else the app's own.
    // Asks the bus once and waits for its answer.
    static std::unique_ptr<FileChooser> forBus(const QDBusConnection& bus);

    // The first chosen item of the shared chooser, or nothing when cancelled.
    static std::optional<QUrl> chooseOne(QWidget* parent, const FileChooserRequest& request);
};
