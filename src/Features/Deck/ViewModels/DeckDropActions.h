#pragma once

#include "Features/Deck/ViewModels/DeckNodeReference.h"

#include <QList>
#include <QUuid>

class QDropEvent;

class BookmarkFolder;
class DeckViewModel;

// What each deck drop target does with the URLs dropped on it: node references move nodes through
// the model, plain URLs become entries. The model decides which moves are allowed. Every drop is
// accepted. Main thread only.
namespace DeckDropActions {

// The action a drag over the deck gets: Move for the deck's own nodes dragged in this process (a
// reorder); Link, else Copy, for local files, so that no program removes what the deck only
// bookmarks; Ignore for anything else, a drag of remote rows included (whose files are never
// asked for).
Qt::DropAction action(const QDropEvent& event);
// What a drop hands the deck: node references of this process, or the local files; nothing when
// `action` refuses the drag.
QList<DeckNodeReference::DroppedURL> dropped(const QDropEvent& event);

// On a separator of the bar: found nodes move to the top level at `index`; everything else
// (plain URLs, malformed references, vanished nodes) is ignored.
void dropOnSeparator(DeckViewModel& model, const QList<DeckNodeReference::DroppedURL>& urls,
                     qsizetype index);
// On the bar itself: found nodes move to the end of the top level, then the plain URLs (node
// scheme with a malformed id included) are added after them in one call.
void dropOnBar(DeckViewModel& model, const QList<DeckNodeReference::DroppedURL>& urls);
// On a group's chip: found nodes (other than the group) move to the end of the group as counted
// once before the drop; plain URLs are added at its end.
void dropOnGroupChip(DeckViewModel& model, BookmarkFolder& group,
                     const QList<DeckNodeReference::DroppedURL>& urls);
// On a row of a group's popover at `index`: found nodes (other than the row's) move into `group`
// at `index`; plain URLs are added there.
void dropOnPopoverRow(DeckViewModel& model, BookmarkFolder& group, const QUuid& rowID,
                      qsizetype index, const QList<DeckNodeReference::DroppedURL>& urls);

} // namespace DeckDropActions
