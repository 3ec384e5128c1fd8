#include "App/MainWindowURLActions.h"

#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/RemoteTabOpener.h"
#include "Common/Utilities/URLActionConfirmation.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/TessaplumeViewModel.h"

#include <QMessageBox>
#include <QPushButton>

MainWindowURLActions::MainWindowURLActions(MainWindow& window)
    : QObject(&window)
    , m_window(window)
    , m_confirmation(new URLActionConfirmation(this))
{
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeHandleURLAction, this,
        [this](const Notification&) { processPending(); });
}

void MainWindowURLActions::processPending()
{
    URLActionHandler& handler = URLActionHandler::shared();
    for (const TrustedNavigation& navigation : handler.takePendingTrustedNavigations()) {
        if (navigation.fromMenuBar)
            RemoteTabOpener::navigateFromMenuBar(navigation.url, m_window.coordinator(),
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
    QStringList paths;
    for (const QUrl& url : action->urls)
        paths.append(url.toLocalFile());
    m_dialog = new QMessageBox(QMessageBox::Question, L10n::text("url_action.confirm.title"),
                               URLActionConfirmation::describeURLAction(*action),
                               QMessageBox::NoButton, &m_window);
    // Paths come from another program: shown in full, as plain text.
    m_dialog->setTextFormat(Qt::PlainText);
    m_dialog->setInformativeText(paths.join(u'\n'));
    QPushButton* allow =
        m_dialog->addButton(L10n::text("url_action.confirm.allow"), QMessageBox::AcceptRole);
    m_dialog->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setWindowModality(Qt::WindowModal);
    connect(m_dialog, &QMessageBox::finished, this, [this, allow] {
        const bool allowed = m_dialog && m_dialog->clickedButton() == allow;
        if (allowed) {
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
    case URLAction::Kind::open:
        m_window.coordinator().navigate(action.urls.first());
        break;
    case URLAction::Kind::addBookmark:
        m_window.deck().addURLs(action.urls, nullptr);
        break;
    }
}
