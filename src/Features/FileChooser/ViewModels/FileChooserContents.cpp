/*
 * Decides which listed items a chooser shows and which may be chosen. choosable relies on lists,
 * which asks admits about files, so a file that can be picked under a file request is one the list
 * shows.
 */
#include "Features/FileChooser/ViewModels/FileChooserContents.h"

#include "Features/FileList/ViewModels/FileListSortOrder.h"

namespace FileChooserContents {

bool admits(const QString& name, const QString& contentType, FileChooserRequest::Contents contents)
{
    switch (contents) {
    case FileChooserRequest::Contents::any:
        return true;
    case FileChooserRequest::Contents::images:
        return contentType.startsWith(QLatin1StringView("image/"));
    case FileChooserRequest::Contents::themeBundles:
        // The dot is part of the comparison, so "Ocean.TPTHEME" is admitted but a file named just
        // "tptheme" is not.
        return name.endsWith(u'.' + QString(themeBundleSuffix), Qt::CaseInsensitive);
    }
    return false;
}

bool lists(const FileItem& item, const FileChooserRequest& request)
{
    if (FileListSortOrder::listsAsFolder(item))
        return true;
    // A file without a content type is tested with an empty one, which only the images test turns
    // away.
    return request.pick != FileChooserRequest::Pick::folder
           && admits(item.name, item.contentType.value_or(QString()), request.contents);
}

bool choosable(const FileItem& item, const FileChooserRequest& request)
{
    const bool folder = FileListSortOrder::listsAsFolder(item);
    switch (request.pick) {
    case FileChooserRequest::Pick::folder:
        return folder;
    case FileChooserRequest::Pick::fileOrFolder:
        return true;
    case FileChooserRequest::Pick::file:
    case FileChooserRequest::Pick::newFile:
        return !folder && lists(item, request);
    }
    return false;
}

QString savedName(const QString& name, FileChooserRequest::Contents contents)
{
    // A dot anywhere counts as an extension: "Ocean" becomes "Ocean.tptheme", while "Ocean.v2"
    // stays as typed.
    if (contents != FileChooserRequest::Contents::themeBundles || name.contains(u'.'))
        return name;
    return name + u'.' + QString(themeBundleSuffix);
}

} // namespace FileChooserContents
