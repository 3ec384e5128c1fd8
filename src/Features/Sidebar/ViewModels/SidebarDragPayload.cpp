#include "Features/Sidebar/ViewModels/SidebarDragPayload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace {

std::optional<QString> member(const QByteArray& json, const QString& name)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QByteArray object(const QString& name, const QString& value)
{
    return QJsonDocument(QJsonObject{{name, value}}).toJson(QJsonDocument::Compact);
}

} // namespace

namespace SidebarDragPayload {

const QString rowMimeType = QStringLiteral("application/x-tessaplume-sidebar-row+json");
const QString sectionMimeType = QStringLiteral("application/x-tessaplume-sidebar-section+json");

QByteArray encodeRow(const QUuid& id)
{
    return object(QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
}

std::optional<QUuid> decodeRow(const QByteArray& json)
{
    const auto text = member(json, QStringLiteral("id"));
    if (!text)
        return std::nullopt;
    const QUuid id(*text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

QByteArray encodeSection(const QString& raw)
{
    return object(QStringLiteral("raw"), raw);
}

std::optional<QString> decodeSection(const QByteArray& json)
{
    return member(json, QStringLiteral("raw"));
}

QMimeData* rowMimeData(const QUuid& id)
{
    auto* data = new QMimeData;
    data->setData(rowMimeType, encodeRow(id));
    return data;
}

QMimeData* sectionMimeData(const QString& raw)
{
    auto* data = new QMimeData;
    data->setData(sectionMimeType, encodeSection(raw));
    return data;
}

} // namespace SidebarDragPayload
