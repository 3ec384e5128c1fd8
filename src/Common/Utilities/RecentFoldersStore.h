#pragma once

#include "Domain/Models/RecentFolderEntry.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

class UserDefaults;

// The last ten local folders the user visited, newest first, kept across launches under the
// user-defaults key "recentFoldersData" (a compact JSON array of RecentFolderEntry). Navigation
// records every folder it sends a panel to. A folder outside the home folder keeps a
// reference with access so it can be opened again. Main thread only.
class RecentFoldersStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<RecentFolderEntry> entries READ entries NOTIFY entriesChanged)

public:
    static constexpr qsizetype kMaxEntries = 10;
    static constexpr qsizetype kMaxAccesses = 16;
    static inline const QString kDefaultsKey = QStringLiteral("recentFoldersData");

    // The process-wide store over the standard user defaults, loaded on first use.
    static RecentFoldersStore& shared();

    // Loads the first `kMaxEntries` stored entries. Unreadable data gives an empty list; it is
    // moved to the key "recentFoldersData.corrupt-<UTC time>" and logged, so no later save
    // replaces it.
    explicit RecentFoldersStore(UserDefaults& defaults, QObject* parent = nullptr);
    // Stops every access the store started, oldest first.
    ~RecentFoldersStore() override;

    // Most recent first, at most `kMaxEntries`, no two with the same path.
    const QList<RecentFolderEntry>& entries() const { return m_entries; }

    // Puts the existing local folder `url` (standardised) at the front, dropping an older entry
    // with the same path and any beyond the tenth, and saves. Anything that is not an existing
    // local folder is ignored. Never fails: a bookmark that cannot be made is left out. O(n).
    // A folder on a share or a FUSE mount is checked on the blocking-work pool without waiting
    // and recorded once it answers, behind the folders recorded since.
    void record(const QUrl& url);

    // The URL to open the entry at: its path inside the home folder or without a bookmark, else
    // the resolved bookmark (with access first, then plain; the path when both fail), on
    // which access is started anew every time, keeping at most `kMaxAccesses` open.
    QUrl resolvedURL(const RecentFolderEntry& entry);
    // Removes every entry with the entry's path, and saves. Stops no access.
    void remove(const RecentFolderEntry& entry);
    // Empties the list and saves an empty array. Stops no access.
    void clear();

    // The URLs holding access, oldest first.
    const QList<QUrl>& scopeStack() const { return m_scopeStack; }

signals:
    void entriesChanged();

private:
    // Puts `entry` after the `recordedSince` folders recorded after it was asked for.
    void insert(const RecentFolderEntry& entry, qsizetype recordedSince = 0);
    void save();

    UserDefaults& m_defaults;
    QList<RecentFolderEntry> m_entries;
    QList<QUrl> m_scopeStack;
    quint64 m_recordCount = 0;
};
