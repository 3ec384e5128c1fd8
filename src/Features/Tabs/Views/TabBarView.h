#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/Tabs/ViewModels/TabBarViewModel.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class NavigationCoordinator;
class QScrollArea;
class QToolButton;
class TabChip;
class UserDefaults;

// The tab bar along the top of one panel: a horizontally scrolling strip of chips, widths by the
// tab width rule, and a new-tab button that always stays visible at the right end. A click on
// the bar outside the chips makes its panel active. Chips are kept per tab id across rebuilds, so
// a chip's hover survives tabs being added, closed or moved. Its colours follow the settings and
// the application's palette (a light or dark appearance chosen while it is shown). Main thread
// only.
class TabBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    TabBarView(PanelID panel, NavigationCoordinator& coordinator, UserDefaults& defaults,
               QWidget* parent = nullptr);

    TabBarViewModel& viewModel() { return m_viewModel; }
    // The chips in tab order.
    QList<TabChip*> chips() const;
    QToolButton* newTabButton() const { return m_newTabButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void applyColours();
    TabChip* chipFor(const QUuid& tabID);

    TabBarViewModel m_viewModel;
    QScrollArea* m_scrollArea;
    QWidget* m_strip;
    QToolButton* m_newTabButton;
    QHash<QUuid, TabChip*> m_chips;
    bool m_rebuildQueued = false;
    bool m_applyingColours = false;
};
