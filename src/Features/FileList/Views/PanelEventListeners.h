#pragma once

#include "Domain/Models/PanelID.h"
#include "Domain/Models/TabState.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>

class FileListViewModel;
class NavigationCoordinator;
class QShortcut;
class QWidget;
class UserDefaults;

// What a local tab's view answers besides file commands: the panel-addressed search, go-to-folder,
// Quick Look, tag-search and smart-folder notifications, the fixed Shift-Command-G key, a
// selection making the panel active, the tab's view mode stored as the folder's preference, and
// the window title during a whole-computer search. Lives as the view's child.
class PanelEventListeners : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Opens the go-to-folder sheet of the panel.
        std::function<void()> showGoToFolder;
        // Applies the stored smart folder with this id, when there is one.
        std::function<void(const QUuid&)> loadSmartFolder;
    };

    PanelEventListeners(QWidget* view, PanelID panel, TabStatePtr tab, FileListViewModel& model,
                        NavigationCoordinator& coordinator, UserDefaults& defaults, Hooks hooks);

private:
    void listen(const QString& name, std::function<void(const QVariantMap&)> action);
    void updateHiddenKey();

    PanelID m_panel;
    TabStatePtr m_tab;
    QPointer<FileListViewModel> m_model;
    NavigationCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    Hooks m_hooks;
    QShortcut* m_goToFolderKey = nullptr;
};
