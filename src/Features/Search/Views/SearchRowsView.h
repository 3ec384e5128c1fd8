#pragma once

#include <QPointer>
#include <QWidget>

class FileListViewModel;
class QVBoxLayout;
class SearchBarView;
class SearchToolbarView;
class SmartFolderPanelActions;
#include "Features/Search/Views/SmartFolderSaveSheet.h"

// The rows a local panel shows at the top while its search is open: the search bar (28 points
// high), a divider, the filter toolbar and another divider. It is visible exactly while the
// model's search is active and builds fresh rows each time the search opens. Closing from the
// bar closes the search and reloads the listing; the toolbar's save button opens the save sheet
// and saves through `actions`. Main thread; the model and the actions outlive it.
class SearchRowsView : public QWidget {
    Q_OBJECT

public:
    SearchRowsView(FileListViewModel& model, SmartFolderPanelActions& actions,
                   QWidget* parent = nullptr);

    SearchBarView* searchBar() const { return m_bar; }
    SearchToolbarView* toolbar() const { return m_toolbar; }
    // The save sheet while it is open, else null.
    SmartFolderSaveSheet* saveSheet() const { return m_sheet; }

    // Opens the save sheet with the proposed name (the toolbar's save button).
    void showSaveSmartFolder();

private:
    void rebuild();

    FileListViewModel& m_model;
    SmartFolderPanelActions& m_actions;
    QVBoxLayout* m_layout;
    SearchBarView* m_bar = nullptr;
    SearchToolbarView* m_toolbar = nullptr;
    QPointer<SmartFolderSaveSheet> m_sheet;
};
