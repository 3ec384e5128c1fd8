#pragma once

#include <QSet>
#include <QUrl>

// One check of requested downloads: `completed` are downloaded (or current with the cloud),
// `gone` are no longer cloud items or cannot be read; the rest are still downloading.
struct CloudStatusCheck {
    QSet<QUrl> completed;
    QSet<QUrl> gone;

    friend bool operator==(const CloudStatusCheck&, const CloudStatusCheck&) = default;
};
