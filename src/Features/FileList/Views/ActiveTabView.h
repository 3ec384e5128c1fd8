#pragma once

#include "Domain/Models/FileListViewMode.h"
#include "Domain/Models/PanelID.h"
#include "Domain/Models/TabState.h"
#include "Features/PathBar/Views/GoToFolderSheet.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class ColumnFileView;
class FileListViewModel;
class FootprintsStore;
class IconFileView;
class IconSizeSlider;
class ListFileView;
class SearchRowsView;
class SmartFolderPanelActions;
class ModelContext;
class NavigationCoordinator;
class PathBarView;
class QVBoxLayout;
class UserDefaults;
class ViewPreferenceRepository;

// What a panel shows for its active local tab: the path bar (top or bottom), the folder in the
// tab's view mode over the panel colour (the list, also for gallery mode and for column mode while
// a search is open; the icon grid with its size slider; the column browser), and the tab's dialogs
// (errors, delete confirmation, move confirmation). Attaching the tab's model: journal, stored view
// preference, vanished-folder fallback, reload of each shown folder and watching it 1.5 s later;
// its file commands arrive through the panel's command listeners. The path bar's colours follow
// its settings and the application's palette.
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
    // The presentation shown now; the others are null.
    ListFileView* listView() const { return m_list; }
    IconFileView* iconView() const { return m_icons; }
    IconSizeSlider* iconSizeSlider() const { return m_slider; }
    ColumnFileView* columnView() const { return m_columns; }
    // Column mode shows the list while a search is open; gallery mode always does.
    FileListViewMode effectiveViewMode() const;
    PathBarView* pathBar() const { return m_pathBar; }
    SearchRowsView* searchRows() const { return m_searchRows; }
    // The go-to-folder sheet while it is open.
    GoToFolderSheet* goToFolderSheet() const { return m_goToFolder; }
    void showGoToFolder();
    // The widget of the shown presentation that takes the panel's keys.
    QWidget* keyboardTarget() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placePathBar();
    void colourPathBar();
    void showPresentation();
    void clearPresentation();
    void openFromColumns(const QUrl& url);
    void followHistory();
    // Shows the confirmations and sheets that `model` asks for (the tab's, or a column's).
    void presentRequests(FileListViewModel& model);
    void showImageConvert(FileListViewModel* source);
    void showAppDelete(FileListViewModel* source);
    void confirmLaunch(FileListViewModel* source);
    // Says that no application opens the file, and offers to choose one.
    void offerOpenWith(FileListViewModel* source);
    // Asks whether to expand an archive that the compression-ratio limit stopped.
    void confirmDenseExpansion(FileListViewModel* source);
    void updatePathBarURL();
    void applyPreference();
    void showError();
    void confirmDelete(FileListViewModel* source);
    void confirmMove(FileListViewModel* source);
    // Keys go back to the panel once `dialog` closes.
    void returnFocusAfter(QDialog& dialog);

    PanelID m_panel;
    TabStatePtr m_tab;
    Environment m_environment;
    QVBoxLayout* m_layout = nullptr;
    PathBarView* m_pathBar = nullptr;
    QWidget* m_separator = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    std::optional<FileListViewMode> m_shownMode;
    ListFileView* m_list = nullptr;
    IconFileView* m_icons = nullptr;
    IconSizeSlider* m_slider = nullptr;
    ColumnFileView* m_columns = nullptr;
    std::unique_ptr<ViewPreferenceRepository> m_preferences;
    QPointer<GoToFolderSheet> m_goToFolder;
    SmartFolderPanelActions* m_smartFolders = nullptr;
    SearchRowsView* m_searchRows = nullptr;
    QPointer<QDialog> m_imageConvert;
    QPointer<FileListViewModel> m_imageConvertModel;
    QPointer<QDialog> m_appDelete;
    QPointer<FileListViewModel> m_appDeleteModel;
};
