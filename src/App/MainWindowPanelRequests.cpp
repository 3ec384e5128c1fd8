#include "App/MainWindowPanelRequests.h"

#include "App/MainWindow.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/FileList/ViewModels/PanelReveal.h"

#include <QList>
#include <QUrl>

MainWindowPanelRequests::MainWindowPanelRequests(MainWindow& window)
    : QObject(&window)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationName::tessaplumeAddToDeck, this,
                       [&window](const Notification& notification) {
                           const auto urls = notification.object.value<QList<QUrl>>();
                           if (!urls.isEmpty())
                               window.deck().addURLs(urls, nullptr);
                       });
    center.addObserver(NotificationName::tessaplumeRevealInPanel, this,
                       [&window](const Notification& notification) {
                           const auto urls = notification.object.value<QList<QUrl>>();
                           if (urls.isEmpty())
                               return;
                           PanelReveal::reveal(window.coordinator(), urls);
                           window.activateWindow();
                           window.raise();
                       });
}
