#pragma once

#include "Infrastructure/OpenWith/ApplicationRecord.h"

#include <QString>
#include <QUrl>

#include <optional>

class ApplicationCatalog;
class UserDefaults;

// Whether Tessaplume opens the folders other programs open (the desktop's default application
// for folders), making it so and undoing it. The application that had folders before is kept in
// "previousFolderHandler", so undoing hands them back to it. Main thread; reads and writes the
// user's default applications through the catalog.
class FolderHandler {
public:
    // Tessaplume's desktop entry, as scripts/install-desktop-entry.sh installs it.
    static inline const QString applicationID = QStringLiteral("co.quenby.Tessaplume.desktop");

    // `folder` is any existing folder; its content type is the one that changes.
    FolderHandler(ApplicationCatalog& catalog, UserDefaults& defaults, QUrl folder);

    // The application that opens folders now, if any.
    std::optional<ApplicationRecord> current() const;
    bool isTessaplume() const;

    // Makes Tessaplume the folder handler, remembering the one before. False (and reported) when
    // the desktop refused, for example because the desktop entry is not installed.
    bool makeTessaplume();
    // Gives folders back to the application that had them, or to the desktop's default when
    // there was none.
    bool undo();

private:
    ApplicationCatalog& m_catalog;
    UserDefaults& m_defaults;
    QUrl m_folder;
};
