#pragma once

#include "Domain/Models/RemoteFileEntry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The remote table's click selection: plain, shift (range from the anchor) and command (toggle)
// clicks on the row of `path`. Pure; O(entries).
struct RemoteRowSelection {
    QSet<QString> selection;
    std::optional<QString> anchor;

    RemoteRowSelection click(const QList<RemoteFileEntry>& entries, const QString& path, bool shift,
                             bool command) const;
    bool operator==(const RemoteRowSelection&) const = default;
};
