/*
 * Turns one panel's tabs and the stored settings into chip states, fonts and colours, and turns
 * user input back into coordinator calls. It caches none of these: the getters read the
 * coordinator and the settings on each call, so `changed` carries no data and a listener has to
 * ask again. The only state it builds up is the list of per-tab connections, which must be renewed
 * when the panel's tabs change. Chip widths take two steps: a natural width per title, then the
 * row rule of TabBarLayout over all of them.
 */
#include "Features/Tabs/ViewModels/TabBarViewModel.h"

#include "Common/UI/AppFont.h"
#include "Common/UI/ColorHex.h"
#include "Common/UI/BackgroundColorSetting.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Features/Tabs/ViewModels/TabBarLayout.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

const QString kMatchesFilePanel = Setting::tabBarMatchesFilePanel.key;
const QString kTabBarBackground = Setting::tabBarBackgroundColor.key;
const QString kTabBarForeground = Setting::tabBarForegroundColor.key;
const QString kFilePanelBackground = Setting::filePanelBackgroundColor.key;
const QString kFilePanelForeground = Setting::filePanelForegroundColor.key;
const QString kFontSize = Setting::tabBarFontSize.key;
const QString kOutlineOpacity = Setting::tabBarActiveOutlineOpacity.key;

// Filters the settings store's change signal, which reports keys by name. A setting that the
// getters below read has to be listed here too, or changing it leaves the bar as it was until
// something else emits `changed`.
bool isBarSetting(const QString& key)
{
    static const QStringList keys{kMatchesFilePanel,    kTabBarBackground,    kTabBarForeground,
                                  kFilePanelBackground, kFilePanelForeground, kFontSize,
                                  kOutlineOpacity,      AppFont::familyKey};
    return keys.contains(key);
}

} // namespace

TabBarViewModel::TabBarViewModel(PanelID panel, NavigationCoordinator& coordinator,
                                 UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_coordinator(coordinator)
    , m_defaults(defaults)
{
    connect(&coordinator, &NavigationCoordinator::panelTabsChanged, this, [this](PanelID changed) {
        if (changed != m_panel)
            return;
        // The tabs may be different objects now, so the connections are renewed before listeners
        // hear of the change. A change of the active tab alone, handled next, leaves the tabs as
        // they are and needs no renewal.
        watchTabs();
        emit this->changed();
    });
    connect(&coordinator, &NavigationCoordinator::panelActiveTabIDChanged, this,
            [this](PanelID changed) {
                if (changed == m_panel)
                    emit this->changed();
            });
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (isBarSetting(key))
            emit changed();
    });
    watchTabs();
}

// Drops every connection made by the previous call, then connects to each tab the panel has now.
// Without the first step, a tab that stays in the panel would be connected twice and emit
// `changed` twice for one change.
void TabBarViewModel::watchTabs()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_tabConnections))
        disconnect(connection);
    m_tabConnections.clear();
    for (const TabStatePtr& tab : m_coordinator.tabs(m_panel)) {
        m_tabConnections << connect(tab.get(), &TabState::displayNameChanged, this,
                                    &TabBarViewModel::changed);
        m_tabConnections << connect(tab.get(), &TabState::remoteBrowserChanged, this,
                                    &TabBarViewModel::changed);
        m_tabConnections << connect(tab.get(), &TabState::historyChanged, this,
                                    &TabBarViewModel::changed);
        // Only a tab whose view model is a file list has a search state to watch; the cast gives
        // null for other models and for none, and the tab then has just the three connections
        // above.
        if (auto* model = qobject_cast<FileListViewModel*>(tab->viewModel())) {
            m_tabConnections << connect(&model->search(), &PanelSearchState::isActiveChanged, this,
                                        &TabBarViewModel::changed);
        }
    }
}

double TabBarViewModel::naturalWidth(double textWidth, bool isActive, bool isRemote,
                                     bool isSearching)
{
    const double base = (isActive ? kActiveBase : kInactiveBase) + (isRemote ? kRemoteExtra : 0);
    // The text is rounded up so that a fraction of a point does not cut the title. For example, a
    // title of 80.3 points in a remote, searching tab gives 81 + 48 + 17 + 16 = 162.
    return std::ceil(textWidth) + base + (isSearching ? kSearchExtra : 0);
}

bool TabBarViewModel::isSearching(const TabState& tab)
{
    const auto* model = qobject_cast<const FileListViewModel*>(tab.viewModel());
    return model && model->search().isActive();
}

// Works in two passes because the row rule needs all natural widths before it can give any chip
// its final one. Both passes walk the same `tabs` list, so `natural`, `widths` and the result
// share their indexes.
QList<TabChipState> TabBarViewModel::chips(double available) const
{
    const NavigationCoordinator::TabList tabs = m_coordinator.tabs(m_panel);
    const auto activeEntry = m_coordinator.panelActiveTabIDs().constFind(m_panel);
    // A panel without an entry gives an empty optional, which equals no tab id, so all its chips
    // come out inactive.
    const std::optional<QUuid> activeID =
        activeEntry == m_coordinator.panelActiveTabIDs().constEnd() ? std::nullopt
                                                                    : std::optional(*activeEntry);

    const QFontMetricsF activeMetrics(measuringFont(true));
    const QFontMetricsF inactiveMetrics(measuringFont(false));
    QList<double> natural;
    natural.reserve(tabs.size());
    // Stays 0 when no tab matches the active id, so the first chip then gets the active width
    // although its state says inactive. If several tabs had the active id, the first would decide
    // the index.
    qsizetype activeIndex = 0;
    bool activeFound = false;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const bool isActive = activeID == tabs[i]->id();
        if (isActive && !activeFound) {
            activeIndex = i;
            activeFound = true;
        }
        // The active title may be measured in a heavier font, so the same name can need a
        // different width once its tab is selected.
        const QFontMetricsF& metrics = isActive ? activeMetrics : inactiveMetrics;
        natural.append(naturalWidth(metrics.horizontalAdvance(tabs[i]->displayName()), isActive,
                                    tabs[i]->isRemote(), isSearching(*tabs[i])));
    }
    const QList<double> widths = TabBarLayout::widths(natural, activeIndex, available);

    QList<TabChipState> result;
    result.reserve(tabs.size());
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const bool isActive = activeID == tabs[i]->id();
        // A lone tab gets `canClose` false. `compact` is the exact opposite of `isActive`.
        result.append({tabs[i], isActive, tabs.size() > 1, widths[i], !isActive});
    }
    return result;
}

double TabBarViewModel::fontSize() const
{
    return UserSetting::number(Setting::tabBarFontSize, m_defaults);
}

double TabBarViewModel::activeOutlineOpacity() const
{
    return std::clamp(UserSetting::number(Setting::tabBarActiveOutlineOpacity, m_defaults), 0.0,
                      1.0);
}

// The weight differs between active and inactive only in the fallback, when the family is empty or
// not installed; an installed family is measured at normal weight for both.
QFont TabBarViewModel::measuringFont(bool isActive) const
{
    const QString family = UserSetting::text(Setting::appFontFamily, m_defaults);
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        return AppFont::font(family, fontSize(), QFont::Normal);
    return AppFont::font({}, fontSize(), isActive ? QFont::Medium : QFont::Normal);
}

QFont TabBarViewModel::titleFont(bool isActive) const
{
    return AppFont::font(UserSetting::text(Setting::appFontFamily, m_defaults), fontSize(),
                         isActive ? QFont::Medium : QFont::Normal);
}

QColor TabBarViewModel::effectiveBackground(const QPalette& palette) const
{
    if (UserSetting::flag(Setting::tabBarMatchesFilePanel, m_defaults)) {
        // While the bar follows the file panel, the bar's own colour setting is not read at all. A
        // stored text that gives no colour falls back to what "system" resolves to.
        return ColorHex::colorFromHex(
                   UserSetting::text(Setting::filePanelBackgroundColor, m_defaults))
            .value_or(BackgroundColorSetting::resolveColor(QStringLiteral("system")));
    }
    const QString raw = UserSetting::text(Setting::tabBarBackgroundColor, m_defaults);
    // Handled before resolveColor so that the colour comes from the palette the caller passes in
    // and follows a change of appearance.
    if (raw == u"system")
        return palette.color(QPalette::Window);
    return BackgroundColorSetting::resolveColor(raw);
}

// One flag picks the key for the foreground and the branch for the background, so both colours
// come from the same source. When the text gives no colour the result is empty, and the view takes
// the application's text colours.
std::optional<QColor> TabBarViewModel::effectiveForeground() const
{
    const QString& key = UserSetting::flag(Setting::tabBarMatchesFilePanel, m_defaults)
                             ? kFilePanelForeground
                             : kTabBarForeground;
    return ColorHex::colorFromHex(m_defaults.string(key, "system"));
}

// --- Actions ---

void TabBarViewModel::activatePanel()
{
    m_coordinator.setActivePanel(m_panel);
}

void TabBarViewModel::select(const QUuid& tabID)
{
    m_coordinator.setActivePanel(m_panel);
    m_coordinator.setActiveTab(tabID, m_panel);
}

void TabBarViewModel::close(const QUuid& tabID)
{
    m_coordinator.setActivePanel(m_panel);
    m_coordinator.closeTab(tabID, m_panel);
}

void TabBarViewModel::closeFromMenu(const QUuid& tabID)
{
    m_coordinator.closeTab(tabID, m_panel);
}

void TabBarViewModel::closeOthers(const QUuid& tabID)
{
    m_coordinator.closeOtherTabs(tabID, m_panel);
}

void TabBarViewModel::newTab()
{
    m_coordinator.setActivePanel(m_panel);
    m_coordinator.newTab(std::nullopt, m_panel);
}

// Handles the payloads one after the other, each as a separate move to the target's current index.
void TabBarViewModel::drop(const QList<TabDragPayload>& payloads, const QUuid& targetTabID)
{
    const QString panelName = rawName(m_panel);
    for (const TabDragPayload& payload : payloads) {
        if (payload.panelRaw != panelName)
            continue;
        // Read again for each payload because the move before it may have shifted the target. With
        // tabs A, B, C and a drop of A on C, the index passed is 2, counted while A is still in
        // its old place.
        const NavigationCoordinator::TabList tabs = m_coordinator.tabs(m_panel);
        const auto target = std::find_if(tabs.begin(), tabs.end(), [&](const TabStatePtr& tab) {
            return tab->id() == targetTabID;
        });
        if (target == tabs.end())
            continue;
        m_coordinator.moveTab(payload.tabID, target - tabs.begin(), m_panel);
    }
}

TabDragPayload TabBarViewModel::dragPayload(const QUuid& tabID) const
{
    // `drop` compares this same raw name with its own panel's, so a chip dragged to another
    // panel's bar is ignored there.
    return {tabID, rawName(m_panel)};
}
