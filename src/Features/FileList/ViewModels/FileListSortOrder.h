#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileListSortDescriptor.h"

#include <QCollator>
#include <QList>

// The order of a local listing under a sort descriptor: folders (and links to folders) before
// files in both directions, then the sort column in the chosen direction, ties by name ascending
// in both directions. Names compare as the standard name order does (the user's language, digit
// runs by value), a launcher by the Name it shows. Absent sizes and dates count as greater than any value. Any thread; one object
// per thread.
class FileListSortOrder {
public:
    explicit FileListSortOrder(FileListSortDescriptor descriptor);

    const FileListSortDescriptor& descriptor() const { return m_descriptor; }

    // Whether `a` goes before `b`. For one comparison; a whole listing goes through `sorted`.
    bool precedes(const FileItem& a, const FileItem& b) const;

    // `items` in this order; items the order cannot tell apart keep their relative order.
    // O(n log n) comparisons of keys computed once per item (collation keys, not strings); a
    // large listing is sorted in runs on the app's compute pool and merged there, the caller
    // waiting.
    QList<FileItem> sorted(QList<FileItem> items) const;

    // Negative, zero or positive as `a` sorts before, with, or after `b` by `column` alone.
    static int compare(const FileItem& a, const FileItem& b, FileListColumn column,
                       const QCollator& collator);

    // A folder, or a symbolic link to one: sorted among the folders, as Linux file managers list
    // them. O(1).
    static bool listsAsFolder(const FileItem& item);

    // What the kind column sorts by: the content type's description, else "Folder" or "File".
    static QString kindText(const FileItem& item);

private:
    FileListSortDescriptor m_descriptor;
    QCollator m_collator;
};
