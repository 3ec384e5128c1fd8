#pragma once

#include "Domain/Models/FileItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

// Finds an item of a list by its URL without building every item's URL: keyed by the file name
// each item already holds, so the index adds no string of its own per item. Items from many
// folders that share a name (search results) are chained and told apart by their whole URL.
// Holds a shared copy of the list it was built from. Plain value, any thread.
class FileItemIndex {
public:
    FileItemIndex() = default;
    explicit FileItemIndex(const QList<FileItem>& items);

    // The position of the first item with `url`, or -1.
    qsizetype indexOf(const QUrl& url) const;

private:
    QList<FileItem> m_items;
    // The first position of each file name, and from each position the next one of its name.
    QHash<QString, int> m_first;
    QList<int> m_next;
};
