#pragma once

#include "Domain/Models/FileListViewMode.h"
#include "Domain/Models/NavigationHistory.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// The live state of one tab: its history, how it presents a folder, the file list model of its
// local folder and, while it browses a saved remote connection, the remote browser model. The
// navigation coordinator keeps the tabs of each panel and navigates through the tab's history;
// the panel views read the tab.
//
// The two content models belong to layers above this one, so the tab holds them as QObjects it
// owns: the file list model is handed in at construction and kept for the tab's whole life (also
// while the tab is remote); the remote browser model comes and goes with a remote session and is
// expected to expose its connection's name as the `connectionName` property (with a NOTIFY
// signal), which titles the tab.
//
// Main thread only. Setters given the value already held emit nothing, so the views and the
// session autosave react only to real changes.
class TabState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(NavigationHistory history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(FileListViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(double iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)
    Q_PROPERTY(QObject* viewModel READ viewModel CONSTANT)
    Q_PROPERTY(QObject* remoteBrowser READ remoteBrowser WRITE setRemoteBrowser NOTIFY
                   remoteBrowserChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)

public:
    static constexpr double kDefaultIconSize = 64.0;

    // A tab at `initialURL`: its history starts there (standardised) with nothing back or
    // forward; no remote browser. `viewModel` is the file list model made for `initialURL` as
    // given (not standardised) on a repository of its own; the tab takes ownership of it.
    // A tab the user opens gets a new UUID, the list presentation and `kDefaultIconSize`.
    TabState(const QUuid& id, const QUrl& initialURL, FileListViewMode viewMode, double iconSize,
             QObject* viewModel = nullptr, QObject* parent = nullptr);

    QUuid id() const { return m_id; }
    // The URL the tab was made at, as given.
    QUrl initialURL() const { return m_initialURL; }

    // `history().current` is the folder the tab shows.
    const NavigationHistory& history() const { return m_history; }
    void setHistory(const NavigationHistory& history);
    // History steps applied to the tab's own history; each notifies only when it moved.
    void push(const QUrl& url);
    std::optional<QUrl> goBack();
    std::optional<QUrl> goForward();

    // How the tab presents its folder; stored by its raw name in sessions and workspaces.
    FileListViewMode viewMode() const { return m_viewMode; }
    void setViewMode(FileListViewMode mode);

    // Item size in points of the icon presentation.
    double iconSize() const { return m_iconSize; }
    void setIconSize(double size);

    // The file list model of the tab's local folder; fixed, owned by the tab.
    QObject* viewModel() const { return m_viewModel; }

    // The remote browser model while the tab shows a folder of a saved remote connection, else
    // null. The tab owns the model it is given; replacing or clearing it deletes the old one
    // once control returns to the event loop (it may be the caller).
    QObject* remoteBrowser() const { return m_remoteBrowser; }
    void setRemoteBrowser(QObject* browser);
    bool isRemote() const { return m_remoteBrowser != nullptr; }

    // A folder below the current one that the presentation shows as where the user is (the
    // column browser's focused column), or none. Titles follow it; it is not saved, and a move
    // of the current folder clears it.
    const std::optional<QUrl>& shownFolder() const { return m_shownFolder; }
    void setShownFolder(const std::optional<QUrl>& folder);
    // The folder the tab's titles name: the shown folder, else the current one.
    QUrl shownURL() const { return m_shownFolder.value_or(m_history.current); }

    // The tab's title: the remote connection's name for a remote tab; otherwise the last path
    // component of the shown folder; for the root, its volume's name, or "/" when the volume
    // has none.
    QString displayName() const;

signals:
    void historyChanged();
    void viewModeChanged();
    void iconSizeChanged();
    void remoteBrowserChanged();
    void displayNameChanged();

private:
    const QUuid m_id;
    const QUrl m_initialURL;
    NavigationHistory m_history;
    FileListViewMode m_viewMode;
    double m_iconSize;
    QObject* const m_viewModel;
    QPointer<QObject> m_remoteBrowser;
    std::optional<QUrl> m_shownFolder;
    QMetaObject::Connection m_remoteNameConnection;
};

// Tabs are shared by a panel's list, the remote-tab stash and a pending disconnect; the last holder
// lets the tab go. Make them with QObject::deleteLater as the deleter, so that a tab may be dropped
// from inside one of its own signals.
using TabStatePtr = QSharedPointer<TabState>;
