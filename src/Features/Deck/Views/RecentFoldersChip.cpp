#include "Features/Deck/Views/RecentFoldersChip.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/Views/DeckItemIcon.h"
#include "Features/Deck/Views/DeckPopupList.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

QList<RecentFolderEntry> RecentFoldersChip::visibleEntries(const QList<RecentFolderEntry>& entries)
{
    QList<RecentFolderEntry> visible;
    for (const RecentFolderEntry& entry : entries) {
        if (QFileInfo(entry.path).isDir())
            visible.append(entry);
    }
    return visible;
}

RecentFoldersChip::RecentFoldersChip(RecentFoldersStore& store, NavigationCoordinator& coordinator,
                                     QWidget* parent)
    : DeckFixedChip(QStringLiteral("clock"), L10n::text("tessaplume.recent_folders.help"), 240,
                    parent)
    , m_store(store)
    , m_coordinator(coordinator)
{
    connect(&store, &RecentFoldersStore::entriesChanged, this, &RecentFoldersChip::refreshPopup);
}

void RecentFoldersChip::fillPopup(DeckPopupList& popup)
{
    QList<DeckPopupList::Row> rows;
    RecentFoldersStore& store = m_store;
    NavigationCoordinator& coordinator = m_coordinator;
    for (const RecentFolderEntry& entry : visibleEntries(m_store.entries())) {
        const QUrl url = QUrl::fromLocalFile(entry.path);
        DeckPopupList::Row row;
        row.icon = DeckItemIcon::forURL(url);
        row.title = QFileInfo(entry.path).fileName();
        if (row.title.isEmpty())
            row.title = QDir::toNativeSeparators(entry.path);
        row.elide = Qt::ElideMiddle;
        row.toolTip = entry.path;
        row.onClick = [&store, &coordinator, entry] {
            coordinator.navigate(store.resolvedURL(entry));
        };
        row.fillMenu = [&store, entry](QMenu& menu) {
            menu.addAction(L10n::text("sidebar.recent.menu.remove"),
                           [&store, entry] { store.remove(entry); });
            menu.addSeparator();
            menu.addAction(L10n::text("sidebar.recent.menu.clear"), [&store] { store.clear(); });
        };
        rows.append(row);
    }
    popup.setRows(rows, L10n::text("tessaplume.recent_folders.empty"));
}
