#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One child of a folder in a cascading folder menu.
struct DirectoryChildEntry {
    QUrl url;
    QString name; // the last path component
    bool isDirectory = false;

    bool operator==(const DirectoryChildEntry&) const = default;

    // The visible children of the folder at `folder`: folders first, then everything else, each
    // group in natural name order. Nothing when the path is missing, not a folder or cannot
    // be read. Symbolic links count as files. Reads the disk on the calling thread, O(n log n).
    static std::optional<QList<DirectoryChildEntry>> listing(const QUrl& folder);
};

size_t qHash(const DirectoryChildEntry& entry, size_t seed = 0) noexcept;
