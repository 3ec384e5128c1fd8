#include "App/MainWindowURLActions.h"

#include "App/MainWindow.h"
#include "Common/UI/URLActionConfirmDialog.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/RemoteTabOpener.h"
#include "Common/Utilities/URLActionConfirmation.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QFileInfo>

MainWindowURLActions::MainWindowURLActions(MainWindow& window)
    : QObject(&window)
    , m_window(window)
    , m_confirmation(new URLActionConfirmation(this))
{
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeHandleURLAction, this,
        [this](const Notification&) { processPending(); });
}

URLActionConfirmDialog* MainWindowURLActions::dialog() const
{
    return m_dialog;
}

void MainWindowURLActions::processPending()
{
    URLActionHandler& handler = URLActionHandler::shared();
    for (const TrustedNavigation& navigation : handler.takePendingTrustedNavigations()) {
        if (navigation.fromTray)
            RemoteTabOpener::navigateFromTray(navigation.url, m_window.coordinator(),
                                              m_window.paneMode(), m_window.defaults(),
                                              m_window.recentFolders());
        else
            m_window.coordinator().navigate(navigation.url);
    }
    m_confirmation->append(handler.takePendingActions());
    offerNext();
}

void MainWindowURLActions::offerNext()
{
    const std::optional<URLAction> action = m_confirmation->current();
    if (!action || m_dialog)
        return;
    m_dialog = new URLActionConfirmDialog(*action, &m_window);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setWindowModality(Qt::WindowModal);
    connect(m_dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted) {
            if (const std::optional<URLAction> chosen = m_confirmation->allow())
                execute(*chosen);
        } else {
            m_confirmation->cancel();
        }
        m_confirmation->dismissed();
    });
    m_dialog->open();
}

namespace {

// The first folder in the active tab, every other one in a tab of its own beside it; the first
// stays in front. Files open as Return opens them, in their applications, beside the folder
// shown (their own folder when no folder was named).
void openFoldersAndFiles(MainWindow& window, const QList<QUrl>& folders, const QList<QUrl>& files)
{
    NavigationCoordinator& coordinator = window.coordinator();
    if (!folders.isEmpty()) {
        coordinator.navigate(folders.first());
        const TabStatePtr first = coordinator.activeTab();
        for (const QUrl& folder : folders.mid(1))
            coordinator.newTab(folder);
        if (first && folders.size() > 1)
            coordinator.setActiveTab(first->id());
    } else if (!files.isEmpty()) {
        coordinator.navigate(QUrl::fromLocalFile(QFileInfo(files.first().toLocalFile()).path()));
    }
    const TabStatePtr shown = coordinator.activeTab();
    auto* model = shown ? qobject_cast<FileListViewModel*>(shown->viewModel()) : nullptr;
    if (!model)
        return;
    for (const QUrl& url : files) {
        FileItem item;
        item.setUrl(url);
        item.name = url.fileName();
        model->open(item, coordinator, coordinator.activePanel());
    }
}

} // namespace

void MainWindowURLActions::execute(const URLAction& action)
{
    if (action.urls.isEmpty())
        return;
    switch (action.kind) {
    case URLAction::Kind::open: {
        // Which items are folders is asked off the main thread, with the patience the places
        // have with a mount that may not answer.
        QPointer<MainWindow> window = &m_window;
        const QList<QUrl> urls = action.urls;
        QStringList paths;
        for (const QUrl& url : urls)
            paths << url.toLocalFile();
        PathProbe::probe(paths).then(this, [window, urls](const PathProbe::Answers& kinds) {
            if (!window)
                return;
            QList<QUrl> folders;
            QList<QUrl> files;
            for (const QUrl& url : urls) {
                const PathProbe::Kind kind = kinds.value(url.toLocalFile());
                if (kind == PathProbe::Kind::folder)
                    folders << url;
                else if (kind == PathProbe::Kind::file)
                    files << url;
            }
            openFoldersAndFiles(*window, folders, files);
        });
        break;
    }
    case URLAction::Kind::addBookmark:
        m_window.deck().addURLs(action.urls, nullptr);
        break;
    }
}
