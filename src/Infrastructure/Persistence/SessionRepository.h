#pragma once

#include "Domain/Models/FileListViewMode.h"
#include "Domain/Models/PanelID.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>

#include <optional>

class ModelContext;
class TabSession;

// The saved tab session in the object store: one TabSession record per local tab of each panel.
// Keeps only the context; make one per load or save. Main thread only.
class SessionRepository {
public:
    // One tab to save.
    struct Entry {
        QUrl url;
        std::optional<QByteArray> bookmarkData;
        FileListViewMode viewMode = FileListViewMode::list;
        double iconSize = 64.0;
        bool isActive = false;

        bool operator==(const Entry&) const = default;
    };

    // The stored records of one panel, by ascending `index`.
    struct PanelSnapshot {
        QList<TabSession*> tabs;
    };

    explicit SessionRepository(ModelContext& context);

    // All six panels, a panel without records mapping to an empty list. A record whose panel name
    // is unknown belongs to the left panel; equal indexes keep the store's order. A store that
    // cannot be read counts as empty. Never fails.
    QHash<PanelID, PanelSnapshot> load() const;

    // Replaces every stored record by `entries` (panels in PanelID order, each list's position as
    // its index), in one save. Throws the store's error when the save fails; the context is then
    // left as before the call (the earlier session stays, nothing of this call stays pending), so
    // the next save starts clean.
    void replaceAll(const QHash<PanelID, QList<Entry>>& entries);

private:
    QList<TabSession*> fetchAll() const;

    ModelContext& m_context;
};
