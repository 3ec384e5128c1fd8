/*
 * Carries a dragged tab through Qt's mime data and back: `toMimeData` wraps the encoded JSON, and
 * `fromDrop` checks the source and format before decoding it. Each failed check gives an empty
 * optional, so a caller never sees a half-filled payload.
 */
#include "Features/Tabs/ViewModels/TabDragPayload.h"

#include "Domain/Support/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

const QString TabDragPayload::mimeType = QStringLiteral("application/x-tessaplume-tab+json");

QByteArray TabDragPayload::encode() const
{
    using JsonWriter::Format;
    const QString id = tabID.toString(QUuid::WithoutBraces).toUpper();
    // Joined by hand because QJsonObject sorts its keys and would put "panelRaw" first. The writer
    // still quotes and escapes both values.
    return "{\"tabID\":" + JsonWriter::write(QJsonValue(id), Format::compact)
           + ",\"panelRaw\":" + JsonWriter::write(QJsonValue(panelRaw), Format::compact) + "}";
}

std::optional<TabDragPayload> TabDragPayload::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QStringLiteral("tabID"));
    const QJsonValue panel = object.value(QStringLiteral("panelRaw"));
    if (!id.isString() || !panel.isString())
        return std::nullopt;
    const QUuid tabID = QUuid::fromString(id.toString());
    // QUuid::fromString reports malformed text as a null id, so this check covers bad input and an
    // all-zero id alike.
    if (tabID.isNull())
        return std::nullopt;
    return TabDragPayload{tabID, panel.toString()};
}

QMimeData* TabDragPayload::toMimeData() const
{
    auto* data = new QMimeData;
    data->setData(mimeType, encode());
    return data;
}

std::optional<TabDragPayload> TabDragPayload::fromDrop(const QMimeData* data, bool fromThisProcess)
{
    if (!fromThisProcess || !data || !data->hasFormat(mimeType))
        return std::nullopt;
    return decode(data->data(mimeType));
}
