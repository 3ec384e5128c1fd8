/*
 * Matches the copied remote paths against the entries of an open browser tab on the same
 * connection and hands the matches to that tab's download. The tab's view model supplies the
 * connection, progress and conflict prompts.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteClipboardPaste.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/Localization.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

namespace RemoteClipboardPaste {

std::optional<QString> downloadInto(const RemotePasteboard::Item& item, const QUrl& folder,
                                    const NavigationCoordinator& coordinator)
{
    const QString unavailable = L10n::text("remote.paste.unavailable");
    if (item.remotePaths.isEmpty())
        return unavailable;
    for (PanelID panel : allPanelIDs) {
        const TabStatePtr tab = coordinator.activeTab(panel);
        auto* browser = tab ? qobject_cast<RemoteBrowserViewModel*>(tab->remoteBrowser()) : nullptr;
        if (!browser || browser->connectionID() != item.connectionID)
            continue;
        // Each path adds at most one entry, in copy order, so equal sizes mean that every path was
        // found. With three paths and two matches, nothing is downloaded.
        QList<RemoteFileEntry> copied;
        for (const QString& path : item.remotePaths) {
            for (const RemoteFileEntry& entry : browser->entries()) {
                if (entry.path == path) {
                    copied.append(entry);
                    break;
                }
            }
        }
        // Part of the copy is no longer listed: downloading the rest would look like success.
        if (copied.size() != item.remotePaths.size())
            return unavailable;
        // performDownload, not the selection-substituting entry point: only the copy travels.
        browser->performDownload(copied, folder);
        // Reports only that the browser took the request; if it is busy, it shows that in its own
        // error message.
        return std::nullopt;
    }
    return unavailable;
}

} // namespace RemoteClipboardPaste
