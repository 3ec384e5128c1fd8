#include "Features/Deck/Views/RecentFoldersChip.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/Views/DeckItemIcon.h"
#include "Features/Deck/Views/DeckPopupList.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

QList<RecentFolderEntry> RecentFoldersChip::visibleEntries(const QList<RecentFolderEntry>& entries,
                                                           const PathProbe::Answers& kinds)
{
    QList<RecentFolderEntry> visible;
    for (const RecentFolderEntry& entry : entries) {
        const PathProbe::Kind kind = kinds.value(entry.path, PathProbe::Kind::missing);
        if (kind == PathProbe::Kind::folder || kind == PathProbe::Kind::notAnswering)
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
    connect(&store, &RecentFoldersStore::entriesChanged, this, [this] {
        refreshPopup();
        checkPaths();
    });
    checkPaths();
}

void RecentFoldersChip::checkPaths()
{
    QStringList paths;
    for (const RecentFolderEntry& entry : m_store.entries())
        paths.append(entry.path);
    const quint64 generation = ++m_checkGeneration;
    MainThread::relay(PathProbe::probe(paths))
        .then(MainThread::continuationContext(), [self = QPointer<RecentFoldersChip>(this),
                                                  generation](const PathProbe::Answers& kinds) {
            if (!self || generation != self->m_checkGeneration || kinds == self->m_kinds)
                return;
            self->m_kinds = kinds;
            self->refreshPopup();
        });
}

void RecentFoldersChip::fillPopup(DeckPopupList& popup)
{
    QList<DeckPopupList::Row> rows;
    RecentFoldersStore& store = m_store;
    NavigationCoordinator& coordinator = m_coordinator;
    for (const RecentFolderEntry& entry : visibleEntries(m_store.entries(), m_kinds)) {
        const QUrl url = QUrl::fromLocalFile(entry.path);
        DeckPopupList::Row row;
        row.icon = DeckItemIcon::forURL(url, true);
        if (m_kinds.value(entry.path) == PathProbe::Kind::notAnswering)
            row.trailingText = L10n::text("tessaplume.recent_folders.not_answering");
        row.title = FileNameBytes::displayed(QFileInfo(entry.path).fileName());
        if (row.title.isEmpty())
            row.title = QDir::toNativeSeparators(entry.path);
        row.elide = Qt::ElideMiddle;
        row.toolTip = FileNameBytes::displayed(entry.path);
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
    // The popup shows what was last known; a fresh answer fills it again.
    checkPaths();
}
