#pragma once

#include "Domain/Models/FileItem.h"
#include "Features/FileChooser/ViewModels/FileChooserRequest.h"

#include <QString>

// Which listed items a chooser shows and which of them may be chosen under a request. Pure; any
// thread; O(1) per item.
namespace FileChooserContents {

// The extension of theme bundles, without its dot.
inline constexpr QLatin1StringView themeBundleSuffix{"tptheme"};

// Whether the list shows `item`: every folder (to be entered), and the files the request's
// contents admit unless it picks folders only.
bool lists(const FileItem& item, const FileChooserRequest& request);
// Whether `item` may be what is chosen: a file the contents admit for file picks, a folder for
// folder picks, either for file-or-folder picks; for a save panel an admitted file, whose name
// is then taken.
bool choosable(const FileItem& item, const FileChooserRequest& request);
// Whether a file named `name` with the content type `contentType` is of the request's contents.
bool admits(const QString& name, const QString& contentType, FileChooserRequest::Contents contents);
// The name a save panel writes for the typed `name`: a theme bundle's name gains the extension
// when it has none.
QString savedName(const QString& name, FileChooserRequest::Contents contents);

} // namespace FileChooserContents
