#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/PanelID.h"

#include <QHash>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class ColumnPane;
class ColumnStrip;
class FileListViewModel;
class NavigationCoordinator;
class QHBoxLayout;
class QScrollArea;
class UserDefaults;

// The column mode of a local panel: a horizontal strip of 220-point columns, each followed by a
// divider, from the panel's folder down to the deepest selected folder. Each column keeps its
// pane (and folder model) while it stays in the strip; a selection reshapes the strip to its
// right and is reported through `onSelectionChange`; a double click asks `onOpen`. When shown,
// and whenever the root changes, the strip starts again from one column; the first column takes
// keyboard focus when the panel is active and focus is not already in the strip. Main thread.
class ColumnFileView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 220;

    ColumnFileView(const QUrl& rootURL, PanelID panel, NavigationCoordinator& coordinator,
                   UserDefaults& defaults, std::function<void(const QUrl&)> onOpen,
                   std::function<void(const std::optional<FileItem>&)> onSelectionChange,
                   QWidget* parent = nullptr);
    ~ColumnFileView() override;

    // The panel navigated: the strip collapses to one column for `url`.
    void setRootURL(const QUrl& url);
    const QUrl& rootURL() const { return m_rootURL; }
    ColumnStrip& strip() const { return *m_strip; }
    // The pane of the column at `index`, or null.
    ColumnPane* pane(int index) const;
    // The pane that takes the panel's keys: the focused column's, else the first; null before the
    // strip is shown.
    ColumnPane* keyboardPane() const;
    // The model the panel's file commands act on: the focused column's, else the rightmost
    // column with a selection, else the first column's; null before the strip is shown.
    FileListViewModel* commandModel() const;
    // The folder the user is working in (ColumnStrip::shownFolder); the root before the strip is
    // shown.
    QUrl shownFolder() const;
    // Where the columns' failures (a command, a drop) are shown: the panel's own alert.
    void setOnError(std::function<void(const QString&)> onError) { m_onError = std::move(onError); }
    // Called once for each column's model as its column comes into the strip.
    void setOnPaneModel(std::function<void(FileListViewModel&)> onPaneModel)
    {
        m_onPaneModel = std::move(onPaneModel);
    }

signals:
    // The folder the user works in changed: focus moved to another column, or a selection opened
    // or closed a folder.
    void shownFolderChanged(const QUrl& folder);
    // What `commandModel` answers, or its selection or items, may have changed.
    void commandModelChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncPanes();
    void followFocus();
    void focusRootIfActive();
    void reportShownFolder();

    QUrl m_rootURL;
    PanelID m_panel;
    NavigationCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    std::function<void(const QUrl&)> m_onOpen;
    std::function<void(const QString&)> m_onError;
    std::function<void(FileListViewModel&)> m_onPaneModel;
    ColumnStrip* m_strip = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_row = nullptr;
    QHash<QUuid, ColumnPane*> m_panes;
    bool m_shown = false;
    QUrl m_reportedFolder;
};
