#pragma once

#include "Domain/Models/RecentFolderEntry.h"
#include "Features/Deck/Views/DeckFixedChip.h"

class NavigationCoordinator;
class RecentFoldersStore;

// The deck's recent-folders chip: its popup lists the stored folders that still exist as folders,
// newest first; a click opens one in the active panel, the row's menu removes it or clears the
// list. The popup follows the store while open.
class RecentFoldersChip : public DeckFixedChip {
    Q_OBJECT

public:
    // The entries whose path is an existing folder, in the store's order.
    static QList<RecentFolderEntry> visibleEntries(const QList<RecentFolderEntry>& entries);

    RecentFoldersChip(RecentFoldersStore& store, NavigationCoordinator& coordinator,
                      QWidget* parent = nullptr);

protected:
    void fillPopup(DeckPopupList& popup) override;

private:
    RecentFoldersStore& m_store;
    NavigationCoordinator& m_coordinator;
};
