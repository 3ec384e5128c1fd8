#pragma once

#include <QWidget>

class FootprintsStore;
class NavigationCoordinator;
class QLabel;
class QStackedWidget;
class QToolButton;
class TransferCenter;
class TransferQueueBadge;
class UserDefaults;

// The right-hand inspector: a tab bar (info, history, queue with its job count) over the chosen
// tab; the choice is kept in "rightSidebarSelectedTab". The info tab follows the selection of the
// active panel's active local tab.
class RightSidebarView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        NavigationCoordinator& coordinator;
        TransferCenter& transferCenter;
        FootprintsStore* footprints = nullptr;
        UserDefaults& defaults;
    };

    explicit RightSidebarView(Environment environment, QWidget* parent = nullptr);

    QString selectedTab() const;
    QString infoText() const;

private:
    QToolButton* tabButton(const QString& key, const QString& symbol, const char* labelKey);
    void showSelectedTab();
    void refreshInfo();
    void updateBadge();

    Environment m_environment;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_info = nullptr;
    QList<QToolButton*> m_buttons;
    TransferQueueBadge* m_badge = nullptr;
    QMetaObject::Connection m_selectionLink;
};
