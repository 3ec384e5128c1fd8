#pragma once

#include "Domain/Models/FileListColumn.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// The sort column of a listing and its direction.
struct FileListSortDescriptor {
    FileListColumn column = FileListColumn::name;
    bool ascending = true;

    bool operator==(const FileListSortDescriptor&) const = default;

    // {"column": raw name, "ascending": bool}.
    QJsonObject toJson() const;
    // Both keys are required; a wrong type or a column name that matches no case gives none.
    static std::optional<FileListSortDescriptor> fromJson(const QJsonValue& value);
};
