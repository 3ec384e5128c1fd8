#pragma once

#include "Domain/Models/FileItem.h"

#include <QSet>
#include <QString>
#include <QUrl>

// URLs to test FileItems against. A listed item builds its URL on demand, so the test first
// looks up the file name the item holds and builds the URL only for items whose name one of the
// URLs ends in: a pass over a big listing costs about what comparing the names does.
class FileItemUrlSet {
public:
    explicit FileItemUrlSet(const QSet<QUrl>& urls);
    explicit FileItemUrlSet(const QUrl& url);

    bool contains(const FileItem& item) const;

private:
    QSet<QUrl> m_urls;
    QSet<QString> m_fileNames;
};
