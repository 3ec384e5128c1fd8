#pragma once

#include "Domain/Models/PanelID.h"
#include "Domain/Models/RemoteFileEntry.h"

#include <QDialog>
#include <QFuture>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class NavigationCoordinator;
class QDialog;
class QInputDialog;
class QLabel;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RemoteActivityLogView;
class RemoteBrowserViewModel;
class RemoteDragMimeData;
class RemoteEntryTableModel;
class RemoteFileOperationListeners;
class RemoteFileTableView;
class RenameTextField;
class UserDefaults;

// The content of a panel whose active tab browses a remote connection: a header (protocol,
// name, address; new folder, up and disconnect), the content for the session's state (progress,
// failure with Retry, the entry table, or the disconnected note), the transfer strip while a
// transfer runs, and the activity-log pane. Shows the model's dialogs (error, delete, name
// conflict) and the in-place rename field while the model asks for them, keeps the table's
// selection in step with the model and carries out the panel's file commands. Reads and writes
// only the model; owns no connection. Main thread only.
class RemoteFileListView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        UserDefaults* defaults = nullptr; // the activity pane's height; standard when empty
        // Asks for a destination folder; nothing when cancelled.
        std::function<std::optional<QUrl>(QWidget* parent)> chooseFolder;
        // Whether the general pasteboard holds URLs (enables Paste).
        std::function<bool()> pasteboardHasURLs;
    };

    RemoteFileListView(RemoteBrowserViewModel* viewModel, PanelID panelID,
                       NavigationCoordinator* coordinator, std::function<void()> onDisconnect,
                       QWidget* parent = nullptr);
    RemoteFileListView(RemoteBrowserViewModel* viewModel, PanelID panelID,
                       NavigationCoordinator* coordinator, std::function<void()> onDisconnect,
                       Services services, QWidget* parent = nullptr);
    ~RemoteFileListView() override;

    RemoteBrowserViewModel* viewModel() const { return m_viewModel; }
    PanelID panelID() const { return m_panelID; }

    // Whether the opposite panel's active tab is local (or the panel has none).
    bool oppositeIsLocal() const;
    // Downloads `entries` (the selection when empty) into the opposite panel's folder.
    QFuture<void> downloadToOppositePanel(const QList<RemoteFileEntry>& entries);
    // Asks for a folder and downloads `entries` (the selection when empty) there.
    QFuture<void> downloadWithSavePanel(const QList<RemoteFileEntry>& entries);
    // The context menu for the rows `paths` (empty for blank space); the caller shows it.
    std::unique_ptr<QMenu> buildContextMenu(const QSet<QString>& paths);
    // Fills the drag session for a drag of the row `path` and gives the row's drag data.
    std::unique_ptr<RemoteDragMimeData> beginDrag(const QString& path);

    // For tests and the host.
    RemoteFileTableView* table() const { return m_table; }
    QStackedWidget* content() const { return m_content; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* stateLabel() const { return m_stateLabel; }
    QLabel* failureLabel() const { return m_failureLabel; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    // Opens the connection of a disconnected tab (one restored from a saved session waits so).
    QPushButton* connectButton() const { return m_connectButton; }
    QToolButton* upButton() const { return m_upButton; }
    QWidget* transferStrip() const { return m_transferStrip; }
    RemoteActivityLogView* activityLogView() const { return m_activityLogView; }
    QMessageBox* errorAlert() const { return m_errorAlert; }
    // The in-place field of the rename the model asks for; null while none runs.
    RenameTextField* renameField() const;
    // Asks for the password the keyring could not give; open while the model requests it.
    QInputDialog* passwordPrompt() const { return m_passwordPrompt; }
    // Asks whether to trust a server's unknown host key; open while the model waits on it.
    QMessageBox* hostKeyPrompt() const { return m_hostKeyPrompt; }
    QMessageBox* deleteAlert() const { return m_deleteAlert; }
    QDialog* conflictSheet() const { return m_conflictSheet; }
    const QString& renameDraft() const { return m_renameDraft; }
    void setRenameDraft(const QString& draft) { m_renameDraft = draft; }

    // Runs the header's disconnect: the model's disconnect, then the host's action.
    void disconnectAndClose();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFailurePage();
    QWidget* buildTransferStrip();
    void refreshHeader();
    void refreshState();
    void refreshTransferStrip();
    void refreshErrorAlert();
    void refreshRename();
    void refreshPasswordPrompt();
    void refreshHostKeyPrompt();
    void refreshDeleteAlert();
    void refreshConflictSheet();
    // Asks whether to write a file in place in a folder that refuses new files.
    void showWriteInPlaceSheet(const QUuid& id, const QString& displayPath, qsizetype remaining);
    void followActivePanel(bool initial);
    void startDrag(const QString& path);
    QList<RemoteFileEntry> entriesFor(const QSet<QString>& paths) const;

    QPointer<RemoteBrowserViewModel> m_viewModel;
    PanelID m_panelID;
    QPointer<NavigationCoordinator> m_coordinator;
    std::function<void()> m_onDisconnect;
    Services m_services;

    QString m_renameDraft;
    QString m_renamingPath;

    QLabel* m_protocolIcon = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_upButton = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_stateLabel = nullptr;
    QWidget* m_progressPage = nullptr;
    QWidget* m_failurePage = nullptr;
    QLabel* m_failureLabel = nullptr;
    QWidget* m_tablePage = nullptr;
    QWidget* m_disconnectedPage = nullptr;
    QPushButton* m_connectButton = nullptr;
    RemoteEntryTableModel* m_tableModel = nullptr;
    RemoteFileTableView* m_table = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QWidget* m_transferStrip = nullptr;
    QProgressBar* m_transferBar = nullptr;
    QLabel* m_transferName = nullptr;
    QLabel* m_transferCount = nullptr;
    RemoteActivityLogView* m_activityLogView = nullptr;
    RemoteFileOperationListeners* m_listeners = nullptr;

    QPointer<QMessageBox> m_errorAlert;
    QPointer<QInputDialog> m_passwordPrompt;
    QPointer<QMessageBox> m_hostKeyPrompt;
    QPointer<QMessageBox> m_deleteAlert;
    QPointer<QDialog> m_conflictSheet;
    QUuid m_shownConflict;
};
