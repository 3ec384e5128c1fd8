#include "Features/FileList/ViewModels/PanelReveal.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include <QPointer>
#include <QTimer>

namespace {

QUrl folderOf(const QUrl& url)
{
    return url.adjusted(QUrl::StripTrailingSlash | QUrl::RemoveFilename)
        .adjusted(QUrl::StripTrailingSlash);
}

// Selects the listed items among `urls`; false while none of them is listed yet.
bool selectListed(FileListViewModel& model, const QUrl& folder, const QList<QUrl>& urls)
{
    if (model.currentURL().adjusted(QUrl::StripTrailingSlash) != folder)
        return false;
    QSet<QUrl> listed;
    for (const QUrl& url : urls) {
        if (model.item(url))
            listed.insert(url);
    }
    if (listed.isEmpty())
        return false;
    model.setSelectedItemIDs(listed);
    model.requestReveal(urls.first());
    return true;
}

} // namespace

namespace PanelReveal {

void reveal(NavigationCoordinator& coordinator, const QList<QUrl>& urls)
{
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QUrl folder = folderOf(urls.first());
    QList<QUrl> inFolder;
    for (const QUrl& url : urls) {
        if (folderOf(url) == folder)
            inFolder.append(url);
    }
    const PanelID panel = coordinator.activePanel();
    coordinator.navigate(folder, panel);
    const TabStatePtr tab = coordinator.activeTab(panel);
    QPointer<FileListViewModel> model =
        tab ? qobject_cast<FileListViewModel*>(tab->viewModel()) : nullptr;
    if (!model || selectListed(*model, folder, inFolder))
        return;
    // Wait for the listing; a guard object ends the wait after its first success or timeout.
    auto* guard = new QObject(model);
    QObject::connect(model, &FileListViewModel::itemsChanged, guard, [model, guard, folder,
                                                                       inFolder] {
        if (model && selectListed(*model, folder, inFolder))
            guard->deleteLater();
    });
    QTimer::singleShot(10000, guard, [guard] { guard->deleteLater(); });
}

} // namespace PanelReveal
