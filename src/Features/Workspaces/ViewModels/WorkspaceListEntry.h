#pragma once

#include "Domain/Models/WorkspaceSnapshot.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// How the workspace menu and the workspace popover show one workspace: its display name (plain
// text), whether it is the default (lock) and the active one (checkmark), and its Alt key.
struct WorkspaceListEntry {
    QUuid id;
    QString title;
    bool isDefault = false;
    bool isActive = false;
    std::optional<QChar> key;

    bool operator==(const WorkspaceListEntry&) const = default;

    // Alt with the key in the desktop's notation ("Alt+1"), or empty without a key.
    QString keyHint() const;

    // One entry per workspace, in list order. O(n²) through the key rule; lists are short.
    static QList<WorkspaceListEntry> make(const QList<WorkspaceSnapshot>& workspaces,
                                          const QUuid& activeID);
};
