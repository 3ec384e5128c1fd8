#include "Domain/Models/WorkspacesFile.h"

#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonNode.h"
#include "Domain/Support/JsonWriter.h"

#include <QJsonArray>

WorkspacesFile WorkspacesFile::fromJson(const QByteArray& json)
{
    return decode(JsonNode::parse(json));
}

WorkspacesFile WorkspacesFile::decode(const JsonNode& node)
{
    WorkspacesFile file;
    file.version = node.member(u"version").toInteger();
    file.exportedAt = node.member(u"exportedAt").toReferenceDate();
    file.activeWorkspaceID = node.member(u"activeWorkspaceID").toUuid();
    for (const JsonNode& element : node.member(u"workspaces").elements())
        file.workspaces.append(WorkspaceSnapshot::decode(element));
    return file;
}

QByteArray WorkspacesFile::toJson() const
{
    return JsonWriter::write(encode(), JsonWriter::Format::pretty);
}

QJsonObject WorkspacesFile::encode() const
{
    QJsonArray workspaceArray;
    for (const WorkspaceSnapshot& workspace : workspaces)
        workspaceArray.append(workspace.encode());
    return QJsonObject{
        {QStringLiteral("version"), version},
        {QStringLiteral("exportedAt"),
         JsonCoding::secondsSinceReferenceDate(exportedAt, QStringLiteral("exportedAt"))},
        {QStringLiteral("activeWorkspaceID"), JsonCoding::uuidText(activeWorkspaceID)},
        {QStringLiteral("workspaces"), workspaceArray},
    };
}
