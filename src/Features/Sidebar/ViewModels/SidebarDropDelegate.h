#pragma once

#include "Features/DragAndDrop/ViewModels/DropController.h"
#include "Features/Sidebar/ViewModels/SidebarReorderTarget.h"

#include <QList>
#include <QUrl>
#include <QUuid>

#include <optional>

class NotificationCenter;
class QMimeData;
class SidebarDropHighlight;

// What a sidebar row or section header does with a drag over it. Three kinds:
// - a reorderable row (workspace, location) takes dragged rows;
// - a favourite row takes dragged rows (a reorder) and, between it and its neighbours, dropped
//   files and folders (new favourites there);
// - a section header takes dragged section headers.
// A row that stands for a folder also takes files dropped onto it (away from a favourite row's
// edges): they go into that folder, moved, copied or linked as the one drop decision says.
// Otherwise it never changes data itself: a drop becomes "TessaplumeSidebarReorderDrop" or
// "TessaplumeSidebarFavoriteInsert" on `center`, and the sidebar acts on those. Dragged rows and
// headers count only when the drag started in this process; a drop that has been taken but
// carries nothing usable ends silently. Main thread only.
class SidebarDropDelegate {
public:
    // Where a drag over a row points: its upper or lower edge (between it and a neighbour) or
    // the row itself.
    enum class Zone { before, onto, after };

    // One moment of a drag over the row.
    struct Drag {
        const QMimeData* data = nullptr;
        bool fromThisProcess = false;
        Zone zone = Zone::onto;
        Qt::DropActions sourceActions = Qt::CopyAction;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };

    // The zone at height `y` of a row `height` tall: its outer quarters lie between rows.
    static Zone zoneAt(int y, int height);

    // A workspace or location row: `highlightID` marks it in `highlight`.
    static SidebarDropDelegate reorderRow(const SidebarReorderTarget& target,
                                          const QUuid& highlightID, SidebarDropHighlight& highlight,
                                          NotificationCenter& center);
    // `nextID` is the favourite shown below it; none for the last one, whose lower edge adds at
    // the end.
    static SidebarDropDelegate favoriteRow(const QUuid& favoriteID, SidebarDropHighlight& highlight,
                                           NotificationCenter& center,
                                           std::optional<QUuid> nextID = std::nullopt);
    static SidebarDropDelegate sectionHeader(SidebarSection section,
                                             SidebarDropHighlight& highlight,
                                             NotificationCenter& center);

    // Files dropped onto the row go into `folder` through `accept`.
    void setFolder(const QUrl& folder, DropController::AcceptFiles accept);

    // Whether the drag holds anything this target takes somewhere on the row.
    bool validate(const Drag& drag) const;
    // Marks this target, or the neighbour whose top edge the drag points at; unmarks all while
    // it points onto a folder row.
    void hovered(const Drag& drag);
    // Move for dragged rows and headers, copy for new favourites, the drop decision's action for
    // files going into the folder; `Qt::IgnoreAction` where the spot takes nothing.
    Qt::DropAction proposedAction(const Drag& drag) const;
    // Whether the drag would put files into the row's folder.
    bool dropsIntoFolder(const Drag& drag) const;
    // Unmarks this target unless another has claimed the mark.
    void exited();
    // Clears the mark, then carries the drop out; false when the spot takes nothing. Returns the
    // action to report to the source in `reported`.
    bool perform(const Drag& drag, Qt::DropAction* reported = nullptr);

private:
    enum class Kind { reorderRow, favoriteRow, sectionHeader };
    SidebarDropDelegate(Kind kind, const SidebarReorderTarget& target, const QUuid& highlightID,
                        SidebarDropHighlight& highlight, NotificationCenter& center);

    bool holdsRow(const Drag& drag) const;
    bool holdsSection(const Drag& drag) const;
    // The local files a drag offers as new favourites.
    static QList<QUrl> files(const Drag& drag);
    // What a file drop onto the row's folder does; refused when the row stands for none.
    DropDecision folderDecision(const Drag& drag) const;
    DropRequest folderRequest(const Drag& drag) const;
    // Whether the zone lies between rows, where a favourite row takes new favourites.
    bool betweenRows(const Drag& drag) const;
    void postReorder(const QUuid& dropped);

    Kind m_kind;
    SidebarReorderTarget m_target;
    QUuid m_highlightID;
    std::optional<QUuid> m_nextID;
    SidebarDropHighlight* m_highlight;
    NotificationCenter* m_center;
    std::optional<QUrl> m_folder;
    DropController::AcceptFiles m_accept;
};
