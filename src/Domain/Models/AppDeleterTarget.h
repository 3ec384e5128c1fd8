#pragma once

#include <QUrl>
#include <QUuid>

// An application waiting for the uninstaller: a new id for every request, and the application
// bundle's URL.
struct AppDeleterTarget {
    QUuid id;
    QUrl url;

    bool operator==(const AppDeleterTarget&) const = default;
};
