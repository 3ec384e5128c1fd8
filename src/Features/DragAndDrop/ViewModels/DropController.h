#pragma once

#include "Features/DragAndDrop/ViewModels/DropDecision.h"
#include "Features/DragAndDrop/ViewModels/DropRequest.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QDropEvent;
class QMimeData;

// The one drop decision of every drop target of the app: the file table, the icon grid, the
// columns and folder rows of the column browser, the path-bar chips, the remote table, the deck
// and the sidebar. Views only translate events: they call `decide` on every drag move (the cursor
// and whether the drop is taken) and `perform` on the drop, with the same request.
//
// Local files dropped on a local folder go to the folder's model, which moves, copies or links
// them as `DragModifierResolver::fileAction` chose (Ctrl copies, Shift moves, Ctrl+Shift links;
// without a key the items on the folder's file system move and the others are copied, in one
// job, and the cursor says Copy when any is copied). Dropped on the Trash (its view, a folder in
// it, its sidebar row or path chip) they are moved to the Trash as Move to Trash does, whatever
// the keys; items already in a Trash are refused there. A drag of remote rows is honoured
// only when it comes from this process: it is downloaded by the remote tab it came from, into
// the folder, through the remote transfer engine; a remote table refuses it (no remote-to-remote
// copy). Text or an image from another program becomes a new file, and another program's direct
// save (X11's file promise) writes its item into the folder. The deck and the sidebar only
// remember what is dropped, so they link or copy, never move. Main thread only.
class DropController {
public:
    // Local files for a local folder, to be moved, copied, linked or trashed as `action` says.
    using AcceptFiles = std::function<void(const QList<QUrl>& urls, const QUrl& destination,
                                           FileDropAction action)>;

    // Where `perform` hands what it decided.
    struct Handlers {
        AcceptFiles acceptFiles;
        // Local files for the folder a remote panel shows.
        std::function<void(const QList<QUrl>& urls)> upload;
        // Local files for the deck or the sidebar.
        std::function<void(const QList<QUrl>& urls)> bookmark;
        // A drop that was taken and then failed (dropped content that could not be written).
        std::function<void(const QString& message)> showError;
    };

    // Whether some place of the target could take what the drag carries: a view accepts the
    // drag's entry on this, and asks `decide` for the place under the pointer on each move.
    static bool carriesUsable(const DropRequest& request);

    // What a drop with `request` would do; reads only the request.
    static DropDecision decide(const DropRequest& request);

    // A view's answer to a drag event, given `decide` for the spot under the pointer. An entry
    // that carries something usable is taken even over a spot that refuses, so its moves keep
    // coming; a move is refused where nothing may land.
    static void answerEntry(QDropEvent& event, const DropDecision& decision);
    static void answerMove(QDropEvent& event, const DropDecision& decision);

    // Carries the drop out and returns what was done, with the action to report to the source
    // (Copy or Link whenever the app itself moves, so the source removes nothing). A refused or
    // failed drop returns `Operation::none`. `data` is read here for written content only.
    static DropDecision perform(const DropRequest& request, const QMimeData* data,
                                const Handlers& handlers);

    // The request of a drag event over a view: its data, the source's actions, the keys held
    // and whether the drag started in this process.
    template <typename Event>
    static DropRequest request(const Event& event, DropRequest::Target target,
                               const QUrl& destination)
    {
        return DropRequest::read(event.mimeData(), target, destination, event.possibleActions(),
                                 event.modifiers(), event.source() != nullptr);
    }
};
