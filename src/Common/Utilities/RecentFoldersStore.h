#pragma once

#include "Domain/Models/RecentFolderEntry.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

class UserDefaults;

// The last ten local folders the user visited, newest first, kept across launches under the
// user-defaults key "recentFoldersData" (a compact JSON array of RecentFolderEntry). Navigation
// records every folder it sends a panel to. A folder outside the home folder keeps a
// security-scoped bookmark so it can be opened again. Main thread only.
class RecentFoldersStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<RecentFolderEntry> entries READ entries NOTIFY entriesChanged)

public:
    static constexpr qsizetype kMaxEntries = 10;
    static inline const QString kDefaultsKey = QStringLiteral("recentFoldersData");

    // The process-wide store over the standard user defaults, loaded on first use.
    static RecentFoldersStore& shared();

    // Loads the first `kMaxEntries` stored entries; unreadable data gives an empty list.
    explicit RecentFoldersStore(UserDefaults& defaults, QObject* parent = nullptr);

    // Most recent first, at most `kMaxEntries`, no two with the same path.
    const QList<RecentFolderEntry>& entries() const { return m_entries; }

    // Puts the existing local folder `url` (standardised) at the front, dropping an older entry
    // with the same path and any beyond the tenth, and saves. Anything that is not an existing
    // local folder is ignored. Never fails: a bookmark that cannot be made is left out. O(n).
    void record(const QUrl& url);

    // Where `entry` is opened: its path's file URL inside the home scope or without a bookmark,
    // else its bookmark's URL (access started and kept); nothing when that cannot be resolved.
    std::optional<QUrl> resolvedURL(const RecentFolderEntry& entry) const;
    // Drops every entry with `entry`'s path and saves.
    void remove(const RecentFolderEntry& entry);
    // Drops every entry and saves.
    void clear();

signals:
    void entriesChanged();

private:
    void save();

    UserDefaults& m_defaults;
    QList<RecentFolderEntry> m_entries;
};
