#pragma once

#include "Domain/Models/FileItem.h"

#include <QString>

// Which icon-grid items get a content thumbnail, and when a loaded one no longer applies. Pure.
namespace ThumbnailEligibility {

// Never for aliases, folders, applications and launchers that name themselves; for everything
// else, also items of unknown type that are not directories.
bool usesThumbnail(const FileItem& item);
// Whether the item's known content type is an image type (decoded behind the decode gate).
bool isImage(const FileItem& item);
// Path, "|", seconds since 1970 as a decimal fraction ("0" without a date): changes exactly when
// the file moves or is modified, which drops the picture shown for it.
QString taskID(const FileItem& item);

} // namespace ThumbnailEligibility
