/*
 * Rebuilds the tabs of each panel from flat TabSession records, and saves them by deleting and
 * reinserting the whole set. Loading groups by panel name and then sorts by index, which saving
 * takes from the list order. Deletions and insertions wait in the shared context until one save
 * writes them together.
 */
#include "Infrastructure/Persistence/SessionRepository.h"

#include "Domain/Models/TabSession.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Persistence/ObjectStoreError.h"

#include <algorithm>

SessionRepository::SessionRepository(ModelContext& context)
    : m_context(context)
{
}

QList<TabSession*> SessionRepository::fetchAll() const
{
    // Swallows the store's read error, which is what lets load() go on without a session instead
    // of throwing.
    try {
        return m_context.fetch<TabSession>();
    } catch (const ObjectStoreError&) {
        return {};
    }
}

QHash<PanelID, SessionRepository::PanelSnapshot> SessionRepository::load() const
{
    QHash<PanelID, PanelSnapshot> panels;
    for (PanelID panel : allPanelIDs)
        panels.insert(panel, {});
    for (TabSession* record : fetchAll()) {
        const PanelID panel = fromRaw<PanelID>(record->panelRaw()).value_or(PanelID::left);
        panels[panel].tabs.append(record);
    }
    for (PanelSnapshot& snapshot : panels) {
        std::stable_sort(
            snapshot.tabs.begin(), snapshot.tabs.end(),
            [](const TabSession* a, const TabSession* b) { return a->index() < b->index(); });
    }
    return panels;
}

void SessionRepository::replaceAll(const QHash<PanelID, QList<Entry>>& entries)
{
    // Collects the deleted records as well as the new ones, because undoing a failed save needs
    // both: the old brought back, the new dropped.
    QList<PersistentModel*> touched;
    for (TabSession* record : fetchAll()) {
        touched.append(record);
        m_context.remove(record);
    }
    for (PanelID panel : allPanelIDs) {
        const auto list = entries.constFind(panel);
        if (list == entries.constEnd())
            continue;
        // The index restarts at 0 for each panel: lists of three and two tabs are stored as 0, 1,
        // 2 and 0, 1.
        for (qsizetype i = 0; i < list->size(); ++i) {
            const Entry& entry = list->at(i);
            touched.append(m_context.insert(std::make_unique<TabSession>(
                rawName(panel), i, entry.url.toLocalFile(), entry.bookmarkData, entry.viewMode,
                entry.iconSize, entry.isActive)));
        }
    }
    try {
        m_context.save();
    } catch (const ObjectStoreError&) {
        // A failed save may leave part of the change pending (a rejected record is dropped, the
        // rest kept); the next save of any part of the app would then write half a session.
        m_context.discardChanges(touched);
        throw;
    }
}
