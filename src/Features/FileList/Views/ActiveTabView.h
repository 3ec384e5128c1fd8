#pragma once

#include "Domain/Models/PanelID.h"
#include "Domain/Models/TabState.h"
#include "Features/PathBar/Views/GoToFolderSheet.h"

#include <QPointer>
#include <QWidget>

class FileListViewModel;
class FootprintsStore;

class ListFileView;
class ModelContext;
class NavigationCoordinator;
class PathBarView;
class QVBoxLayout;
class UserDefaults;
class ViewPreferenceRepository;

// What a panel shows for its active local tab: the path bar (top or bottom), the folder in the
// list presentation over the panel colour, and the tab's dialogs (errors, delete confirmation,
// move confirmation). Attaching the tab's model: journal, stored view preference, vanished-folder
// fallback, reload of each shown folder and watching it 1.5 s later; its file commands arrive
// through the panel's command listeners.
class ActiveTabView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        NavigationCoordinator& coordinator;
        UserDefaults& defaults;
        ModelContext* modelContext = nullptr;
        FootprintsStore* footprints = nullptr;
    };

    ActiveTabView(PanelID panel, TabStatePtr tab, Environment environment,
                  QWidget* parent = nullptr);
    ~ActiveTabView() override;

    FileListViewModel* model() const;
    ListFileView* listView() const { return m_list; }
    PathBarView* pathBar() const { return m_pathBar; }
    // The go-to-folder sheet while it is open.
    GoToFolderSheet* goToFolderSheet() const { return m_goToFolder; }
    void showGoToFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placePathBar();
    void followHistory();
    void applyPreference();
    void showError();
    void confirmDelete();
    void confirmMove();

    PanelID m_panel;
    TabStatePtr m_tab;
    Environment m_environment;
    QVBoxLayout* m_layout = nullptr;
    PathBarView* m_pathBar = nullptr;
    QWidget* m_separator = nullptr;
    ListFileView* m_list = nullptr;
    std::unique_ptr<ViewPreferenceRepository> m_preferences;
    QPointer<GoToFolderSheet> m_goToFolder;
};
