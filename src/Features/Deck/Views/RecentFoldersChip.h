#pragma once

#include "Domain/Models/RecentFolderEntry.h"
#include "Features/Deck/Views/DeckFixedChip.h"
#include "Infrastructure/Platform/PathProbe.h"

class NavigationCoordinator;
class RecentFoldersStore;

// The deck's recent-folders chip: its popup lists the stored folders that still exist as folders,
// newest first, and marks those whose file system does not answer; a click opens one in the
// active panel, the row's menu removes it or clears the list. The popup follows the store while
// open. Which paths are folders is asked off the main thread (PathProbe) whenever the store
// changes or the popup fills; the popup shows the last answers meanwhile.
class RecentFoldersChip : public DeckFixedChip {
    Q_OBJECT

public:
    // The entries whose path is a folder or does not answer, in the store's order.
    static QList<RecentFolderEntry> visibleEntries(const QList<RecentFolderEntry>& entries,
                                                   const PathProbe::Answers& kinds);

    RecentFoldersChip(RecentFoldersStore& store, NavigationCoordinator& coordinator,
                      QWidget* parent = nullptr);

protected:
    void fillPopup(DeckPopupList& popup) override;

private:
    void checkPaths();

    RecentFoldersStore& m_store;
    NavigationCoordinator& m_coordinator;
    PathProbe::Answers m_kinds;
    quint64 m_checkGeneration = 0;
};
