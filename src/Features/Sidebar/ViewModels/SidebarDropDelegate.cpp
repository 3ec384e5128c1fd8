#include "Features/Sidebar/ViewModels/SidebarDropDelegate.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/DragAndDrop/ViewModels/DropController.h"
#include "Features/Sidebar/ViewModels/SidebarDragPayload.h"
#include "Features/Sidebar/ViewModels/SidebarDropHighlight.h"
#include "Features/Sidebar/ViewModels/SidebarFavoriteInsertInfo.h"
#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"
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
                                                     NotificationCenter& center,
                                                     std::optional<QUuid> nextID)
{
    SidebarDropDelegate delegate{Kind::favoriteRow, SidebarReorderTarget::favorite(favoriteID),
                                 favoriteID, highlight, center};
    delegate.m_nextID = nextID;
    return delegate;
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

SidebarDropDelegate::Zone SidebarDropDelegate::zoneAt(int y, int height)
{
    const int edge = height / 4;
    if (y < edge)
        return Zone::before;
    if (y >= height - edge)
        return Zone::after;
    return Zone::onto;
}

void SidebarDropDelegate::setFolder(const QUrl& folder, DropController::AcceptFiles accept)
{
    m_folder = folder;
    m_accept = std::move(accept);
}

bool SidebarDropDelegate::holdsRow(const Drag& drag) const
{
    return m_kind != Kind::sectionHeader && drag.fromThisProcess && drag.data
           && drag.data->hasFormat(SidebarDragPayload::rowMimeType);
}

bool SidebarDropDelegate::holdsSection(const Drag& drag) const
{
    return m_kind == Kind::sectionHeader && drag.fromThisProcess && drag.data
           && drag.data->hasFormat(SidebarDragPayload::sectionMimeType);
}

QList<QUrl> SidebarDropDelegate::files(const Drag& drag)
{
    // Bookmarked, never moved; a drag of remote rows is refused without asking for its files.
    const DropDecision decision = DropController::decide(
        DropRequest::read(drag.data, DropRequest::Target::bookmarks, QUrl(), Qt::CopyAction,
                          Qt::NoModifier, drag.fromThisProcess));
    return decision.sources;
}

DropRequest SidebarDropDelegate::folderRequest(const Drag& drag) const
{
    return DropRequest::read(drag.data, DropRequest::Target::localFolder, m_folder.value_or(QUrl()),
                             drag.sourceActions, drag.modifiers, drag.fromThisProcess);
}

DropDecision SidebarDropDelegate::folderDecision(const Drag& drag) const
{
    if (!m_folder || m_kind == Kind::sectionHeader)
        return {};
    return DropController::decide(folderRequest(drag));
}

bool SidebarDropDelegate::betweenRows(const Drag& drag) const
{
    return m_kind == Kind::favoriteRow && (!m_folder || drag.zone != Zone::onto);
}

bool SidebarDropDelegate::validate(const Drag& drag) const
{
    switch (m_kind) {
    case Kind::reorderRow:
        return holdsRow(drag) || (m_folder && DropController::carriesUsable(folderRequest(drag)));
    case Kind::favoriteRow:
        return holdsRow(drag) || !files(drag).isEmpty()
               || (m_folder && DropController::carriesUsable(folderRequest(drag)));
    case Kind::sectionHeader:
        return holdsSection(drag);
    }
    return false;
}

bool SidebarDropDelegate::dropsIntoFolder(const Drag& drag) const
{
    return !holdsRow(drag) && !betweenRows(drag) && folderDecision(drag).accepted();
}

void SidebarDropDelegate::hovered(const Drag& drag)
{
    if (dropsIntoFolder(drag)) {
        m_highlight->setTargetID(std::nullopt);
        return;
    }
    if (!holdsRow(drag) && betweenRows(drag) && drag.zone == Zone::after) {
        m_highlight->setTargetID(m_nextID.value_or(SidebarFavoritesModel::endSentinel()));
        return;
    }
    m_highlight->setTargetID(m_highlightID);
}

Qt::DropAction SidebarDropDelegate::proposedAction(const Drag& drag) const
{
    if (holdsRow(drag) || holdsSection(drag))
        return Qt::MoveAction;
    if (betweenRows(drag))
        return files(drag).isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
    return folderDecision(drag).action;
}

void SidebarDropDelegate::exited()
{
    m_highlight->clearIfTarget(m_highlightID);
    if (m_kind == Kind::favoriteRow)
        m_highlight->clearIfTarget(m_nextID.value_or(SidebarFavoritesModel::endSentinel()));
}

bool SidebarDropDelegate::perform(const Drag& drag, Qt::DropAction* reported)
{
    m_highlight->setTargetID(std::nullopt);
    Qt::DropAction action = proposedAction(drag);
    const auto done = [&](bool taken) {
        if (reported)
            *reported = taken ? action : Qt::IgnoreAction;
        return taken;
    };
    if (m_kind == Kind::sectionHeader) {
        if (!holdsSection(drag))
            return done(false);
        const auto raw = SidebarDragPayload::decodeSection(
            drag.data->data(SidebarDragPayload::sectionMimeType));
        const auto section = raw ? fromRaw<SidebarSection>(*raw) : std::nullopt;
        if (section)
            postReorder(SidebarSections::reorderUUID(*section));
        return done(true);
    }
    // A drag holding both a row and files is a reorder only.
    if (holdsRow(drag)) {
        if (const auto id =
                SidebarDragPayload::decodeRow(drag.data->data(SidebarDragPayload::rowMimeType)))
            postReorder(*id);
        return done(true);
    }
    if (!betweenRows(drag)) {
        if (!m_folder)
            return done(false);
        const DropDecision performed =
            DropController::perform(folderRequest(drag), drag.data, {m_accept, {}, {}, {}});
        action = performed.action;
        return done(performed.accepted());
    }
    SidebarFavoriteInsertInfo info;
    info.urls = files(drag);
    if (info.urls.isEmpty())
        return done(false);
    info.beforeID = drag.zone == Zone::after ? m_nextID : std::optional(m_target.id);
    m_center->post(NotificationName::tessaplumeSidebarFavoriteInsert, QVariant::fromValue(info));
    return done(true);
}

void SidebarDropDelegate::postReorder(const QUuid& dropped)
{
    m_center->post(NotificationName::tessaplumeSidebarReorderDrop,
                   QVariant::fromValue(SidebarReorderDropInfo{dropped, m_target}));
}
