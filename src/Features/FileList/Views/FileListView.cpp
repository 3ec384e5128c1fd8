#include "Features/FileList/Views/FileListView.h"

#include "Common/UI/PanelClickObserver.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/Views/RemoteTabView.h"
#include "Features/Tabs/Views/TabBarView.h"

#include <QFrame>
#include <QTimer>
#include <QVBoxLayout>

FileListView::FileListView(PanelID panel, ActiveTabView::Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_environment(environment)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_tabBar = new TabBarView(panel, environment.coordinator, environment.defaults, this);
    m_layout->addWidget(m_tabBar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    m_layout->addWidget(line);

    NavigationCoordinator& coordinator = environment.coordinator;
    connect(&coordinator, &NavigationCoordinator::panelActiveTabIDChanged, this,
            [this](PanelID changed) {
                if (changed == m_panel)
                    showActiveTab();
            });
    connect(&coordinator, &NavigationCoordinator::panelTabsChanged, this, [this](PanelID changed) {
        if (changed == m_panel)
            showActiveTab();
    });
    new PanelClickObserver(this, [this] {
        if (m_environment.coordinator.activePanel() == m_panel)
            return;
        QTimer::singleShot(0, this, [this] { m_environment.coordinator.setActivePanel(m_panel); });
    });
    showActiveTab();
}

void FileListView::showActiveTab()
{
    const TabStatePtr tab = m_environment.coordinator.activeTab(m_panel);
    const QUuid id = tab ? tab->id() : QUuid();
    QObject* browser = tab ? tab->remoteBrowser() : nullptr;
    // A tab whose remote browser was replaced needs a view of the new one: the old view is bound
    // to a browser the tab has let go of.
    if (id == m_shownTabID && browser == m_shownBrowser && (m_active || !tab))
        return;
    if (id != m_shownTabID) {
        disconnect(m_remoteLink);
        if (tab)
            m_remoteLink = connect(tab.get(), &TabState::remoteBrowserChanged, this,
                                   &FileListView::showActiveTab);
    }
    m_shownTabID = id;
    m_shownBrowser = browser;
    if (m_active) {
        m_layout->removeWidget(m_active);
        m_active->hide();
        m_active->deleteLater();
    }
    if (browser) {
        m_active = new RemoteTabView(
            qobject_cast<RemoteBrowserViewModel*>(browser), m_panel, &m_environment.coordinator,
            [weakTab = tab.toWeakRef()] {
                // The same tab shows its local folder again.
                if (const TabStatePtr disconnected = weakTab.toStrongRef())
                    disconnected->setRemoteBrowser(nullptr);
            },
            m_environment.defaults, this);
    } else if (tab && tab->viewModel()) {
        m_active = new ActiveTabView(m_panel, tab, m_environment, this);
    } else {
        return;
    }
    m_layout->addWidget(m_active, 1);
}

RemoteTabView* FileListView::remoteTabView() const
{
    return qobject_cast<RemoteTabView*>(m_active);
}
