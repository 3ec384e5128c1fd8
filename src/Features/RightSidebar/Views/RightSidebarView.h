#pragma once

#include "Domain/Models/FileItem.h"

#include <QWidget>

#include <optional>

class FilePropertiesLoader;
class FootprintsStore;
class NavigationCoordinator;
class RightSidebarInfoTab;
class SelectionStatsLoader;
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
    // The active tab's selection in display order (the column browser's item while it keeps
    // its own selection); empty without an active tab.
    QList<FileItem> selectedItems() const;
    RightSidebarInfoTab* infoTab() const { return m_info; }
    FilePropertiesLoader* propertiesLoader() const { return m_loader; }
    SelectionStatsLoader* statsLoader() const { return m_statsLoader; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QToolButton* tabButton(const QString& key, const QString& symbol, const char* labelKey);
    void showSelectedTab();
    void refreshInfo();
    void refreshLoaders(const QList<FileItem>& selected);
    void updateBadge();

    Environment m_environment;
    FilePropertiesLoader* m_loader;
    SelectionStatsLoader* m_statsLoader;
    // The selection the loaders last followed.
    std::optional<QList<FileItem>> m_loaded;
    QStackedWidget* m_pages = nullptr;
    RightSidebarInfoTab* m_info = nullptr;
    QList<QToolButton*> m_buttons;
    TransferQueueBadge* m_badge = nullptr;
    QList<QMetaObject::Connection> m_selectionLinks;
};
