#include "Domain/Models/PanelSnapshotRecord.h"

#include "Domain/Support/JsonNode.h"

#include <QJsonArray>

PanelSnapshotRecord PanelSnapshotRecord::decode(const JsonNode& node)
{
    PanelSnapshotRecord panel;
    panel.panelRaw = node.member(u"panelRaw").toString();
    for (const JsonNode& element : node.member(u"tabs").elements())
        panel.tabs.append(TabRecord::decode(element));
    return panel;
}

QJsonObject PanelSnapshotRecord::encode() const
{
    QJsonArray tabArray;
    for (const TabRecord& tab : tabs)
        tabArray.append(tab.encode());
    return QJsonObject{
        {QStringLiteral("panelRaw"), panelRaw},
        {QStringLiteral("tabs"), tabArray},
    };
}
