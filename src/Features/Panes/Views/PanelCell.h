#pragma once

#include "Domain/Models/PanelID.h"

#include <QPointer>
#include <QWidget>

class NavigationCoordinator;
class UserDefaults;

// One panel slot of a split layout: the panel's view filling the cell, clipped to it, and while
// the panel is the window's active one a 3-point focus bar 33 points below the top (under the
// tab bar) in the "focusColor" colour. The bar takes no clicks.
class PanelCell : public QWidget {
    Q_OBJECT
public:
    PanelCell(PanelID panel, QWidget* content, NavigationCoordinator& coordinator,
              UserDefaults& defaults, QWidget* parent = nullptr);

    PanelID panel() const { return m_panel; }
    QWidget* content() const { return m_content; }
    bool showsFocusBar() const;
    QColor focusColor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshFocusBar();

    PanelID m_panel;
    QPointer<QWidget> m_content;
    NavigationCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    QWidget* m_focusBar = nullptr;
};
