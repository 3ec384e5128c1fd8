#include "Domain/Models/WorkspaceSnapshot.h"

#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonNode.h"
#include "Domain/Support/Localization.h"

#include <QJsonArray>

QString WorkspaceSnapshot::displayName() const
{
    if (isDefault)
        return L10n::text("workspace.default.name");
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return L10n::text("workspace.new.default_name");
}

WorkspaceSnapshot WorkspaceSnapshot::decode(const JsonNode& node)
{
    WorkspaceSnapshot workspace;
    workspace.id = node.member(u"id").toUuid();
    workspace.name = node.member(u"name").toString();
    workspace.isDefault = node.member(u"isDefault").toBool();
    workspace.sortOrder = node.member(u"sortOrder").toInteger();
    workspace.createdAt = node.member(u"createdAt").toReferenceDate();
    workspace.updatedAt = node.member(u"updatedAt").toReferenceDate();
    workspace.paneModeRaw = node.member(u"paneModeRaw").toString();
    workspace.activePanelRaw = node.member(u"activePanelRaw").toString();
    workspace.layout = LayoutRatios::decode(node.member(u"layout"));
    for (const JsonNode& element : node.member(u"panels").elements())
        workspace.panels.append(PanelSnapshotRecord::decode(element));
    return workspace;
}

QJsonObject WorkspaceSnapshot::encode() const
{
    QJsonArray panelArray;
    for (const PanelSnapshotRecord& panel : panels)
        panelArray.append(panel.encode());
    return QJsonObject{
        {QStringLiteral("id"), JsonCoding::uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("isDefault"), isDefault},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("createdAt"),
         JsonCoding::secondsSinceReferenceDate(createdAt, QStringLiteral("createdAt"))},
        {QStringLiteral("updatedAt"),
         JsonCoding::secondsSinceReferenceDate(updatedAt, QStringLiteral("updatedAt"))},
        {QStringLiteral("paneModeRaw"), paneModeRaw},
        {QStringLiteral("activePanelRaw"), activePanelRaw},
        {QStringLiteral("layout"), layout.encode()},
        {QStringLiteral("panels"), panelArray},
    };
}
