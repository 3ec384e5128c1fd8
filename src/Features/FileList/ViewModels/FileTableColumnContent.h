#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileListColumn.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>

// What fitting the file table's columns reads from a listing, gathered in one pass over its items
// that measures nothing: per column the 24 longest candidate texts (by character count, the
// first of equally long ones first), an item of each kind (their descriptions are looked up when
// measured), and what the name and tag columns add. Every cell's text is a candidate in a listing
// of up to `exactlyFittedItems`; a longer one offers the texts predicted widest and those of an
// even spread of rows, since formatting each of 100,000 dates takes seconds.
//
// Gathering runs on any thread, O(n); measuring runs on the main thread (the kinds' descriptions
// are cached there) and costs the same for any size of listing, so a table gathers a listing once
// and fits its columns from it on every resize.
class FileTableColumnContent {
public:
    static constexpr qsizetype exactlyFittedItems = 2000;

    // With `withFolders` (search results) each name counts with the folder drawn after it.
    static FileTableColumnContent of(const QList<FileItem>& items, bool withFolders = false);

    qsizetype itemCount() const { return m_itemCount; }

    // The widest of a column's candidate texts; the tags column by its dot count.
    double maxContentWidth(FileListColumn column, const QFont& font) const;
    // A column other than the name fitted to its title and content: at least its minimum, at
    // most 600 points.
    double fittedWidth(FileListColumn column, const QFont& cellFont, const QFont& titleFont) const;
    // The name column fitted to the names, the icon, a cloud badge and tag dots, within the
    // space available (120 to available - 20, or up to 600 before the first layout).
    double nameColumnWidth(const QFont& cellFont, double available) const;

private:
    qsizetype m_itemCount = 0;
    QHash<FileListColumn, QStringList> m_longestTexts;
    QList<FileItem> m_kindExamples;
    qsizetype m_mostTags = 0;
    bool m_anyCloudOnly = false;
    bool m_anyColouredTags = false;
};
