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

void MainWindowURLActions::execute(const URLAction& action)
{
    if (action.urls.isEmpty())
        return;
    switch (action.kind) {
    case URLAction::Kind::open: {
        // The first folder in the active tab, every other one in a tab of its own beside it;
        // the first stays in front.
        NavigationCoordinator& coordinator = m_window.coordinator();
        coordinator.navigate(action.urls.first());
        const TabStatePtr first = coordinator.activeTab();
        for (const QUrl& folder : action.urls.mid(1))
            coordinator.newTab(folder);
        if (first && action.urls.size() > 1)
            coordinator.setActiveTab(first->id());
        break;
    }
    case URLAction::Kind::addBookmark:
        m_window.deck().addURLs(action.urls, nullptr);
        break;
    }
}
