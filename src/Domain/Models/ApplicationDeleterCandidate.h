#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One item the uninstaller offers to move to the Trash with an application: the bundle itself or
// one of its leftovers in the user's Library folder. Identified by its URL (`id` equals `url`);
// equality takes every field, hashing the first four. A plain value.
struct ApplicationDeleterCandidate {
    // Where the leftover was found; the raw value equals the case name.
    enum class Category {
        // The application bundle itself; always the first candidate.
        application,
        // "Preferences/<bundle id>.plist" or a per-host file under "Preferences/ByHost".
        preferences,
        // A matching item directly inside "Application Support".
        applicationSupport,
        // A matching item directly inside "Caches".
        caches,
        // A matching item directly inside "Logs".
        logs,
        // A matching item directly inside "Saved Application State".
        savedState,
        // The sandbox container "Containers/<bundle id>".
        container,
        // A shared container inside "Group Containers" that belongs to the application.
        groupContainer,
        // A matching item directly inside "HTTPStorages".
        httpStorages,
        // A matching item directly inside "WebKit".
        webKit,
        // "Cookies/<bundle id>.binarycookies".
        cookies,
        // A matching property list directly inside "LaunchAgents".
        launchAgent,
    };

    QUrl id;
    QUrl url;
    Category category = Category::application;
    // The item's size as measured by the scanner (a folder's contents in total).
    qint64 sizeBytes = 0;
    // Whether the uninstaller offers it checked: the application and exact id matches are;
    // items found only by a name may belong to something else and start unchecked.
    bool startsChecked = true;
    // What the sheet calls an application: its launcher's Name. Empty for leftovers, which go by
    // their file name.
    QString name = {};

    bool operator==(const ApplicationDeleterCandidate&) const = default;
};

// Every category in declaration order.
const QList<ApplicationDeleterCandidate::Category>& allApplicationDeleterCategories();

// "application", "preferences", ... the case name.
QString rawName(ApplicationDeleterCandidate::Category category);

// The category whose raw value is exactly `raw`; nothing for any other text (case-sensitive).
template <>
std::optional<ApplicationDeleterCandidate::Category>
fromRaw<ApplicationDeleterCandidate::Category>(QStringView raw);

size_t qHash(ApplicationDeleterCandidate::Category category, size_t seed = 0) noexcept;
size_t qHash(const ApplicationDeleterCandidate& candidate, size_t seed = 0) noexcept;
