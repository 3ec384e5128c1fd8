/*
 * Keeps the coordinator's title override in step with one panel's search. Changes of the search's
 * activity or scope and of the active panel all lead to `update`, which works out the title afresh
 * from the current state, so the order in which the signals arrive doesn't matter.
 */
#include "Features/FileList/Views/TitleOverrideBridge.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Search/ViewModels/PanelSearchState.h"

TitleOverrideBridge::TitleOverrideBridge(PanelID panel, FileListViewModel& viewModel,
                                         NavigationCoordinator& coordinator, QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_viewModel(&viewModel)
    , m_coordinator(coordinator)
{
    PanelSearchState& search = viewModel.search();
    connect(&search, &PanelSearchState::isActiveChanged, this, &TitleOverrideBridge::update);
    connect(&search, &PanelSearchState::scopeChanged, this, &TitleOverrideBridge::update);
    connect(&coordinator, &NavigationCoordinator::activePanelChanged, this,
            &TitleOverrideBridge::update);
    // A search may already be running when the bridge is created, and no signal would announce it.
    update();
}

void TitleOverrideBridge::update()
{
    if (!m_viewModel || m_coordinator.activePanel() != m_panel)
        return;
    const PanelSearchState& search = m_viewModel->search();
    if (search.isActive() && search.scope() == PanelSearchScope::allMac)
        m_coordinator.setEffectiveTitleOverride(L10n::text("search.title.all_mac"));
    else if (m_coordinator.effectiveTitleOverride())
        m_coordinator.setEffectiveTitleOverride(std::nullopt);
}
