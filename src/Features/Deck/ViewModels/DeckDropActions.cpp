#include "Features/Deck/ViewModels/DeckDropActions.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Support/AppError.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/TessaplumeViewModel.h"

#include <limits>

namespace DeckDropActions {

namespace {

constexpr qsizetype kEnd = std::numeric_limits<qsizetype>::max();

} // namespace

void dropOnSeparator(TessaplumeViewModel& model, const QList<DeckNodeReference::DroppedURL>& urls,
                     qsizetype index)
{
    for (const auto& dropped : urls) {
        if (!dropped.nodeID)
            continue;
        if (const auto node = model.findNode(*dropped.nodeID))
            model.move(*node, nullptr, index);
    }
}

void dropOnBar(TessaplumeViewModel& model, const QList<DeckNodeReference::DroppedURL>& urls)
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

void dropOnGroupChip(TessaplumeViewModel& model, BookmarkFolder& group,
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

void dropOnPopoverRow(TessaplumeViewModel& model, BookmarkFolder& group, const QUuid& rowID,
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
