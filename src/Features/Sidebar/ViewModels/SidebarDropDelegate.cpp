#include "Features/Sidebar/ViewModels/SidebarDropDelegate.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/DragAndDrop/ViewModels/DropController.h"
#include "Features/Sidebar/ViewModels/SidebarDragPayload.h"
#include "Features/Sidebar/ViewModels/SidebarDropHighlight.h"
#include "Features/Sidebar/ViewModels/SidebarFavoriteInsertInfo.h"
#include "Features/Sidebar/ViewModels/SidebarReorderDropInfo.h"

#include <QMimeData>

SidebarDropDelegate SidebarDropDelegate::reorderRow(const SidebarReorderTarget& target,
                                                    const QUuid& highlightID,
                                                    SidebarDropHighlight& highlight,
                                                    NotificationCenter& center)
{
    return {Kind::reorderRow, target, highlightID, highlight, center};
}

SidebarDropDelegate SidebarDropDelegate::favoriteRow(const QUuid& favoriteID,
                                                     SidebarDropHighlight& highlight,
                                                     NotificationCenter& center)
{
    return {Kind::favoriteRow, SidebarReorderTarget::favorite(favoriteID), favoriteID, highlight,
            center};
}

SidebarDropDelegate SidebarDropDelegate::sectionHeader(SidebarSection section,
                                                       SidebarDropHighlight& highlight,
                                                       NotificationCenter& center)
{
    return {Kind::sectionHeader, SidebarReorderTarget::forSection(section),
            SidebarSections::reorderUUID(section), highlight, center};
}

SidebarDropDelegate::SidebarDropDelegate(Kind kind, const SidebarReorderTarget& target,
                                         const QUuid& highlightID, SidebarDropHighlight& highlight,
                                         NotificationCenter& center)
    : m_kind(kind)
    , m_target(target)
    , m_highlightID(highlightID)
    , m_highlight(&highlight)
    , m_center(&center)
{
}

bool SidebarDropDelegate::holdsRow(const QMimeData* data, bool fromThisProcess) const
{
    return fromThisProcess && data && data->hasFormat(SidebarDragPayload::rowMimeType);
}

bool SidebarDropDelegate::holdsSection(const QMimeData* data, bool fromThisProcess) const
{
    return fromThisProcess && data && data->hasFormat(SidebarDragPayload::sectionMimeType);
}

QList<QUrl> SidebarDropDelegate::files(const QMimeData* data, bool fromThisProcess)
{
    // Bookmarked, never moved; a drag of remote rows is refused without asking for its files.
    const DropDecision decision = DropController::decide(
        DropRequest::read(data, DropRequest::Target::bookmarks, QUrl(), Qt::CopyAction,
                          Qt::NoModifier, fromThisProcess));
    return decision.sources;
}

bool SidebarDropDelegate::validate(const QMimeData* data, bool fromThisProcess) const
{
    switch (m_kind) {
    case Kind::reorderRow:
        return holdsRow(data, fromThisProcess);
    case Kind::favoriteRow:
        return holdsRow(data, fromThisProcess) || !files(data, fromThisProcess).isEmpty();
    case Kind::sectionHeader:
        return holdsSection(data, fromThisProcess);
    }
    return false;
}

void SidebarDropDelegate::entered()
{
    m_highlight->setTargetID(m_highlightID);
}

Qt::DropAction SidebarDropDelegate::proposedAction(const QMimeData* data,
                                                   bool fromThisProcess) const
{
    if (m_kind == Kind::favoriteRow && !holdsRow(data, fromThisProcess))
        return Qt::CopyAction;
    return Qt::MoveAction;
}

void SidebarDropDelegate::exited()
{
    m_highlight->clearIfTarget(m_highlightID);
}

bool SidebarDropDelegate::perform(const QMimeData* data, bool fromThisProcess)
{
    m_highlight->setTargetID(std::nullopt);
    if (m_kind == Kind::sectionHeader) {
        if (!holdsSection(data, fromThisProcess))
            return false;
        const auto raw =
            SidebarDragPayload::decodeSection(data->data(SidebarDragPayload::sectionMimeType));
        const auto section = raw ? fromRaw<SidebarSection>(*raw) : std::nullopt;
        if (section)
            postReorder(SidebarSections::reorderUUID(*section));
        return true;
    }
    // A drag holding both a row and files is a reorder only.
    if (holdsRow(data, fromThisProcess)) {
        if (const auto id =
                SidebarDragPayload::decodeRow(data->data(SidebarDragPayload::rowMimeType)))
            postReorder(*id);
        return true;
    }
    if (m_kind != Kind::favoriteRow)
        return false;
    SidebarFavoriteInsertInfo info;
    info.urls = files(data, fromThisProcess);
    if (info.urls.isEmpty())
        return false;
    info.beforeID = m_target.id;
    m_center->post(NotificationName::tessaplumeSidebarFavoriteInsert, QVariant::fromValue(info));
    return true;
}

void SidebarDropDelegate::postReorder(const QUuid& dropped)
{
    m_center->post(NotificationName::tessaplumeSidebarReorderDrop,
                   QVariant::fromValue(SidebarReorderDropInfo{dropped, m_target}));
}
