#include "Features/Deck/ViewModels/ActivePanelReveal.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/NavigationHistory.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"

#include <QSet>
#include <QVariant>

void revealInActivePanel(NavigationCoordinator& coordinator, const QUrl& file)
{
    WorkspaceOpener::open(file);
    const QUrl parent = NavigationHistory::standardized(file.adjusted(QUrl::RemoveFilename));
    const TabStatePtr tab = coordinator.activeTab();
    if (!tab || NavigationHistory::standardized(tab->history().current) != parent)
        coordinator.navigate(parent);
    // The file list model is a higher layer's type; its selection is set by property name.
    if (const TabStatePtr active = coordinator.activeTab(); active && active->viewModel())
        active->viewModel()->setProperty("selectedItemIDs", QVariant::fromValue(QSet<QUrl>{file}));
}
