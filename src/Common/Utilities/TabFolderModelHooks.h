#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

// How the navigation coordinator makes and tidies the file list model of a tab, a model of a
// higher layer that it knows only as a QObject. The main window supplies both; either may be left
// empty (tabs then have no folder model, closing a tab closes no search).
struct TabFolderModelHooks {
    // A new file list model for a tab opened at `folder`; the tab takes ownership.
    std::function<QObject*(const QUrl& folder)> makeFolderModel;
    // Ends the running search of a tab's file list model, as when its tab is closed.
    std::function<void(QObject* folderModel)> closeSearch;
};
