#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/FileList/Views/FileTableView.h"

#include <QPointer>
#include <QWidget>

class FileListViewModel;
class NavigationCoordinator;
class QToolButton;
class SpringLoadController;
class TableFirstResponderBridge;
class UserDefaults;

// The list presentation of a local folder in one panel: the file table wired to the tab's model,
// the panel's stored column order and widths, and the panel's spring-loaded folders; a
// view-options button over the header's right end; keyboard focus that follows the active panel;
// folder sizes while "showFolderSizesInList" is on.
class ListFileView : public QWidget {
    Q_OBJECT
public:
    ListFileView(FileListViewModel& model, PanelID panel, NavigationCoordinator& coordinator,
                 UserDefaults& defaults, QWidget* parent = nullptr);
    ~ListFileView() override;

    FileTableView* table() const { return m_table; }
    // The view-options menu as it would open now.
    QMenu* makeViewOptionsMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FileTableView::Inputs inputs() const;
    FileTableView::Callbacks callbacks();
    void rebuildTable();
    void refresh();
    void followActivePanel();
    void applyFolderSizeSetting();
    QMenu* makeContextMenu();
    double fontSize() const;

    QPointer<FileListViewModel> m_model;
    PanelID m_panel;
    NavigationCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    FileTableView* m_table = nullptr;
    QToolButton* m_optionsButton = nullptr;
    SpringLoadController* m_springLoad = nullptr;
    TableFirstResponderBridge* m_focusBridge = nullptr;
    bool m_refreshQueued = false;
};
