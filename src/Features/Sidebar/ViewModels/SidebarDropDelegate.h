#pragma once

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
// - a favourite row takes dragged rows (a reorder) and, failing that, dropped files and folders
//   (new favourites before it);
// - a section header takes dragged section headers.
// It never changes data itself: a drop becomes "TessaplumeSidebarReorderDrop" or
// "TessaplumeSidebarFavoriteInsert" on `center`, and the sidebar acts on those. Dragged rows and
// headers count only when the drag started in this process (`fromThisProcess`); a drop that has
// been taken but carries nothing usable ends silently. Main thread only.
class SidebarDropDelegate {
public:
    // A workspace or location row: `highlightID` marks it in `highlight`.
    static SidebarDropDelegate reorderRow(const SidebarReorderTarget& target,
                                          const QUuid& highlightID, SidebarDropHighlight& highlight,
                                          NotificationCenter& center);
    static SidebarDropDelegate favoriteRow(const QUuid& favoriteID, SidebarDropHighlight& highlight,
                                           NotificationCenter& center);
    static SidebarDropDelegate sectionHeader(SidebarSection section,
                                             SidebarDropHighlight& highlight,
                                             NotificationCenter& center);

    // Whether the drag holds anything this target takes.
    bool validate(const QMimeData* data, bool fromThisProcess) const;
    // Marks this target.
    void entered();
    // Move for dragged rows and headers, copy for files.
    Qt::DropAction proposedAction(const QMimeData* data, bool fromThisProcess) const;
    // Unmarks this target unless another has claimed the mark.
    void exited();
    // Clears the mark, then posts the drop; false when the drag holds nothing this target takes.
    bool perform(const QMimeData* data, bool fromThisProcess);

private:
    enum class Kind { reorderRow, favoriteRow, sectionHeader };
    SidebarDropDelegate(Kind kind, const SidebarReorderTarget& target, const QUuid& highlightID,
                        SidebarDropHighlight& highlight, NotificationCenter& center);

    bool holdsRow(const QMimeData* data, bool fromThisProcess) const;
    bool holdsSection(const QMimeData* data, bool fromThisProcess) const;
    // The local files a drag offers as new favourites.
    static QList<QUrl> files(const QMimeData* data, bool fromThisProcess);
    void postReorder(const QUuid& dropped);

    Kind m_kind;
    SidebarReorderTarget m_target;
    QUuid m_highlightID;
    SidebarDropHighlight* m_highlight;
    NotificationCenter* m_center;
};
