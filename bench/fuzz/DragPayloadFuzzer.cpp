// Feeds arbitrary bytes to the readers of drag data, offered under every type the app reads:
// the private tab, sidebar and deck types and the URL list any program sends. Private payloads
// count only for drags from this process, and what they decode writes back the same.

#include "FuzzSupport.h"

#include "Features/Deck/ViewModels/DeckNodeReference.h"
#include "Features/Sidebar/ViewModels/SidebarDragPayload.h"
#include "Features/Tabs/ViewModels/TabDragPayload.h"

#include <QMimeData>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = bytes(data, size);
    QMimeData drag;
    for (const QString& type : {TabDragPayload::mimeType, SidebarDragPayload::rowMimeType,
                                SidebarDragPayload::sectionMimeType, DeckNodeReference::mimeType,
                                QStringLiteral("text/uri-list")})
        drag.setData(type, input);

    require(!TabDragPayload::fromDrop(&drag, false), "another program's tab drag is refused");
    if (const std::optional<TabDragPayload> tab = TabDragPayload::fromDrop(&drag, true))
        require(TabDragPayload::decode(tab->encode()) == tab, "a tab payload writes back the same");

    if (const std::optional<QUuid> row = SidebarDragPayload::decodeRow(input))
        require(!row->isNull() && SidebarDragPayload::decodeRow(SidebarDragPayload::encodeRow(*row)) == row,
                "a sidebar row payload writes back the same");
    if (const std::optional<QString> section = SidebarDragPayload::decodeSection(input))
        require(SidebarDragPayload::decodeSection(SidebarDragPayload::encodeSection(*section))
                    == section,
                "a sidebar section payload writes back the same");

    for (const DeckNodeReference::DroppedURL& dropped : DeckNodeReference::read(drag, false))
        require(!dropped.nodeID, "another program's drag names no deck node");
    for (const DeckNodeReference::DroppedURL& dropped : DeckNodeReference::read(drag, true)) {
        if (dropped.nodeID)
            require(DeckNodeReference::nodeID(DeckNodeReference::url(*dropped.nodeID))
                        == dropped.nodeID,
                    "a deck node reference writes back the same");
    }
    return 0;
}
