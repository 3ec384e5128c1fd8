#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

class QMimeData;

// How a dragged deck node travels: the URL "x-tessaplume-node:" followed by the node's upper-case
// UUID, inside a drag that also carries the private type `mimeType`. Drops from another process
// are never read as node references (their node-scheme URLs count as plain URLs). Pure.
namespace DeckNodeReference {

inline const QString scheme = QStringLiteral("x-tessaplume-node");
inline const QString mimeType = QStringLiteral("application/x-tessaplume-deck-node");

QUrl url(const QUuid& id);
// The id a node-scheme URL names; nothing for another scheme (letter case counts) or a rest
// that is no UUID.
std::optional<QUuid> nodeID(const QUrl& url);
// Whether the URL has the node scheme, whatever follows it.
bool hasNodeScheme(const QUrl& url);

// Drag data for the node with `id`; the caller owns it.
QMimeData* mimeData(const QUuid& id);

// One dropped URL as the deck reads it.
struct DroppedURL {
    QUrl url;
    std::optional<QUuid> nodeID; // a node reference from this process
};
// The URLs of a drop in order. `fromThisProcess` tells whether the drag started in this app.
QList<DroppedURL> read(const QMimeData& data, bool fromThisProcess);

} // namespace DeckNodeReference
