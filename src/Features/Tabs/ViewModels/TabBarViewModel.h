#pragma once

#include "Domain/Models/PanelID.h"
#include "Domain/Models/TabState.h"
#include "Features/Tabs/ViewModels/TabDragPayload.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <optional>

class NavigationCoordinator;
class UserDefaults;

// One chip of a panel's tab bar, as the bar draws it.
struct TabChipState {
    TabStatePtr tab;
    bool isActive = false;
    // The panel has more than one tab.
    bool canClose = false;
    // Points; from the tab width rule.
    double width = 0;
    // Not the active tab: drops its close area when too short for it beside its title, and
    // truncates its title at the end.
    bool compact = true;
};

// The rules of one panel's tab bar: which chips it shows and how wide, its colours from the
// settings, and what its clicks, menu entries and drops do to the coordinator. Emits `changed`
// whenever something it shows may differ: the panel's tabs or active tab, a tab's name, remote
// or search state, or one of the bar's settings. Main thread only.
class TabBarViewModel : public QObject {
    Q_OBJECT
public:
    // Base width of a chip around its title (insets, gaps, symbols, close area). An inactive
    // chip has room for its close button beside its title too, for the button to show there on
    // hover.
    static constexpr double kActiveBase = 48;
    static constexpr double kInactiveBase = 48;
    static constexpr double kRemoteExtra = 17;
    static constexpr double kSearchExtra = 16;

    TabBarViewModel(PanelID panel, NavigationCoordinator& coordinator, UserDefaults& defaults,
                    QObject* parent = nullptr);

    PanelID panel() const { return m_panel; }

    // The natural width of a chip whose title measures `textWidth` points.
    static double naturalWidth(double textWidth, bool isActive, bool isRemote, bool isSearching);
    // Whether the tab's folder model shows search results.
    static bool isSearching(const TabState& tab);

    // The chips for a chip area `available` points wide, in tab order. O(tabs).
    QList<TabChipState> chips(double available) const;

    // The font the bar measures titles with: the "appFontFamily" font at "tabBarFontSize" when
    // the family exists, else the system font, medium for the active tab.
    QFont measuringFont(bool isActive) const;
    // The font a chip draws its title in.
    QFont titleFont(bool isActive) const;
    double fontSize() const;
    // "tabBarActiveOutlineOpacity", clamped to 0...1.
    double activeOutlineOpacity() const;

    // The bar's background: the file panel's colour (else the control background) while the bar
    // follows the file panel; otherwise its own colour, where "system" is the window background.
    QColor effectiveBackground(const QPalette& palette) const;
    // The bar's foreground colour, or nothing to keep the platform's.
    std::optional<QColor> effectiveForeground() const;

    // --- Actions ---

    // A click on the bar outside its chips.
    void activatePanel();
    void select(const QUuid& tabID);
    void close(const QUuid& tabID);
    // The chip's context menu; leaves the active panel as it is.
    void closeFromMenu(const QUuid& tabID);
    void closeOthers(const QUuid& tabID);
    void newTab();
    // Moves every payload's tab of this panel to the place of `targetTabID`; payloads of other
    // panels and tabs that are gone are skipped.
    void drop(const QList<TabDragPayload>& payloads, const QUuid& targetTabID);

    // The payload a chip of `tabID` offers when dragged.
    TabDragPayload dragPayload(const QUuid& tabID) const;

signals:
    void changed();

private:
    void watchTabs();

    PanelID m_panel;
    NavigationCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    QList<QMetaObject::Connection> m_tabConnections;
};
