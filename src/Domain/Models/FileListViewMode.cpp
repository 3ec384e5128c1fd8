#include "Domain/Models/FileListViewMode.h"

#include <QHashFunctions>

QString rawName(FileListViewMode mode)
{
    switch (mode) {
    case FileListViewMode::icon:
        return QStringLiteral("icon");
    case FileListViewMode::list:
        return QStringLiteral("list");
    case FileListViewMode::column:
        return QStringLiteral("column");
    case FileListViewMode::gallery:
        return QStringLiteral("gallery");
    }
    return {};
}

template <>
std::optional<FileListViewMode> fromRaw<FileListViewMode>(QStringView raw)
{
    for (FileListViewMode mode : FileListViewModes::allCases()) {
        if (rawName(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

FileListViewMode fileListViewModeFromRawOrList(QStringView raw)
{
    return fromRaw<FileListViewMode>(raw).value_or(FileListViewMode::list);
}

namespace FileListViewModes {

const QList<FileListViewMode>& allCases()
{
    static const QList<FileListViewMode> cases{FileListViewMode::icon, FileListViewMode::list,
                                               FileListViewMode::column, FileListViewMode::gallery};
    return cases;
}

} // namespace FileListViewModes

size_t qHash(FileListViewMode mode, size_t seed) noexcept
{
    return qHash(rawName(mode), seed);
}
