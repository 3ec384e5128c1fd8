#pragma once

#include "Domain/Models/FileItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// URLs to test FileItems against without building a URL per item: a local file URL is kept as
// its path and an item's path is joined from its folder and name; other URLs are kept whole. The
// hash of each file name comes first, so an item no URL names costs one lookup. Adding,
// removing and testing a URL cost one path each. Plain value, any thread.
class FileItemUrlSet {
public:
    FileItemUrlSet() = default;
    explicit FileItemUrlSet(const QSet<QUrl>& urls);
    explicit FileItemUrlSet(const QUrl& url);

    // False when the set held `url` already.
    bool insert(const QUrl& url);
    void remove(const QUrl& url);
    bool contains(const QUrl& url) const;
    bool contains(const FileItem& item) const;
    bool isEmpty() const { return m_localPaths.isEmpty() && m_otherURLs.isEmpty(); }

private:
    QSet<QString> m_localPaths;
    QSet<QUrl> m_otherURLs;
    // Of every name ever added: one a removal left behind only costs the whole test.
    QSet<size_t> m_nameHashes;
};
