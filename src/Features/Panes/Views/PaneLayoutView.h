#pragma once

#include "Domain/Models/PaneStartupMode.h"
#include "Domain/Models/PanelID.h"
#include "Features/Panes/Views/PaneSplitView.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class NavigationCoordinator;
class PanelCell;
class UserDefaults;

// The window's pane area: the panels of the chosen layout. Every panel's view is made once and
// kept, so switching layouts keeps each panel's tabs; the single layout shows the left panel
// alone, without a cell or focus bar.
class PaneLayoutView : public QWidget {
    Q_OBJECT
public:
    using PanelFactory = std::function<QWidget*(PanelID)>;

    PaneLayoutView(PanelFactory panels, NavigationCoordinator& coordinator, UserDefaults& defaults,
                   QWidget* parent = nullptr);

    PaneStartupMode mode() const { return m_mode; }
    void setMode(PaneStartupMode mode);

    // The panel's view (made on first use).
    QWidget* panel(PanelID id);
    PaneSplitView* splitView() const { return m_split; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PanelCell* cell(PanelID id);

    PanelFactory m_panels;
    NavigationCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    PaneStartupMode m_mode = PaneStartupMode::single;
    QHash<PanelID, QWidget*> m_panelViews;
    QHash<PanelID, PanelCell*> m_cells;
    QPointer<PaneSplitView> m_split;
};
