#include "Domain/Models/FileListSortDescriptor.h"

QJsonObject FileListSortDescriptor::toJson() const
{
    return QJsonObject{{QStringLiteral("column"), rawName(column)},
                       {QStringLiteral("ascending"), ascending}};
}

std::optional<FileListSortDescriptor> FileListSortDescriptor::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue columnValue = object.value(QStringLiteral("column"));
    const QJsonValue ascendingValue = object.value(QStringLiteral("ascending"));
    if (!columnValue.isString() || !ascendingValue.isBool())
        return std::nullopt;
    const std::optional<FileListColumn> column = fromRaw<FileListColumn>(columnValue.toString());
    if (!column)
        return std::nullopt;
    return FileListSortDescriptor{*column, ascendingValue.toBool()};
}
