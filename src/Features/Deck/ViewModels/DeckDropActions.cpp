#include "Features/Deck/ViewModels/DeckDropActions.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Support/AppError.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/DragAndDrop/ViewModels/DropController.h"

#include <QDropEvent>
#include <QMimeData>

#include <limits>

namespace DeckDropActions {

namespace {

bool carriesOwnNodes(const QDropEvent& event)
{
    return event.source() && event.mimeData()
           && event.mimeData()->hasFormat(DeckNodeReference::mimeType);
}

DropRequest request(const QDropEvent& event)
{
    return DropController::request(event, DropRequest::Target::bookmarks, QUrl());
}

} // namespace

Qt::DropAction action(const QDropEvent& event)
{
    if (carriesOwnNodes(event))
        return Qt::MoveAction;
    const DropDecision decision = DropController::decide(request(event));
    return decision.accepted() ? decision.action : Qt::IgnoreAction;
}

QList<DeckNodeReference::DroppedURL> dropped(const QDropEvent& event)
{
    if (carriesOwnNodes(event))
        return DeckNodeReference::read(*event.mimeData(), true);
    QList<DeckNodeReference::DroppedURL> files;
    DropController::perform(request(event), event.mimeData(),
                            {{}, {}, [&files](const QList<QUrl>& urls) {
                                 for (const QUrl& url : urls)
                                     files.append({url, std::nullopt});
                             }, {}});
    return files;
}

namespace {

constexpr qsizetype kEnd = std::numeric_limits<qsizetype>::max();

} // namespace

void dropOnSeparator(DeckViewModel& model, const QList<DeckNodeReference::DroppedURL>& urls,
                     qsizetype index)
{
    for (const auto& dropped : urls) {
        if (!dropped.nodeID)
            continue;
        if (const auto node = model.findNode(*dropped.nodeID))
            model.move(*node, nullptr, index);
    }
}

void dropOnBar(DeckViewModel& model, const QList<DeckNodeReference::DroppedURL>& urls)
{
    QList<QUrl> plain;
    for (const auto& dropped : urls) {
        if (!dropped.nodeID) {
            plain.append(dropped.url);
            continue;
        }
        if (const auto node = model.findNode(*dropped.nodeID))
            model.move(*node, nullptr, kEnd);
    }
    if (!plain.isEmpty())
        model.addURLs(plain, nullptr);
}

void dropOnGroupChip(DeckViewModel& model, BookmarkFolder& group,
                     const QList<DeckNodeReference::DroppedURL>& urls)
{
    qsizetype index = 0;
    try {
        index = model.repository().children(group).size();
    } catch (const AppError&) {
    }
    QList<QUrl> plain;
    for (const auto& dropped : urls) {
        if (!dropped.nodeID) {
            plain.append(dropped.url);
            continue;
        }
        if (*dropped.nodeID == group.id())
            continue;
        if (const auto node = model.findNode(*dropped.nodeID))
            model.move(*node, &group, index);
    }
    if (!plain.isEmpty())
        model.addURLs(plain, &group);
}

void dropOnPopoverRow(DeckViewModel& model, BookmarkFolder& group, const QUuid& rowID,
                      qsizetype index, const QList<DeckNodeReference::DroppedURL>& urls)
{
    QList<QUrl> plain;
    for (const auto& dropped : urls) {
        if (!dropped.nodeID) {
            plain.append(dropped.url);
            continue;
        }
        if (*dropped.nodeID == rowID)
            continue;
        if (const auto node = model.findNode(*dropped.nodeID))
            model.move(*node, &group, index);
    }
    if (!plain.isEmpty())
        model.addURLs(plain, &group, index);
}

} // namespace DeckDropActions
