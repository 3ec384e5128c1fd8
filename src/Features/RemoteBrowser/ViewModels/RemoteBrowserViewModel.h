#pragma once

#include "Common/Utilities/RemoteTabBrowser.h"
#include "Domain/Models/FileTransferResolution.h"
#include "Domain/Models/RemoteActivityLog.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Models/RemoteFileEntry.h"
#include "Features/RemoteBrowser/ViewModels/RemoteTransferService.h"
#include "Infrastructure/RemoteFileSystem/HostKeyQuestion.h"
#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class FileTransferProgress;

// The model of one tab that browses a saved remote connection: the session state, the current
// remote folder and its listing, the selection, the back stack, the tab's activity log and
// transfer progress, and the dialogs the panel shows (error, rename, delete, name conflict).
//
// Main thread only. Every operation that talks to the server returns at once with a future that
// finishes when the operation has ended; failures never travel in that future: they land in
// `state` (a lost session) or `errorMessage` (anything else) and in the activity log. The client
// does its work on its own worker. While `transferProgress()->isActive()` the tab is busy and
// refuses navigation, file operations and further transfers.
class RemoteBrowserViewModel : public QObject, public RemoteTabBrowser {
    Q_OBJECT
    Q_INTERFACES(RemoteTabBrowser)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    // The tab's title (TabState reads it by name).
    Q_PROPERTY(QString connectionName READ connectionName NOTIFY connectionNameChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage WRITE setErrorMessage NOTIFY
                   errorMessageChanged)

public:
    // Where the session stands.
    struct State {
        enum class Case { failed, connecting, loading, ready, disconnected };
        Case kind = Case::connecting;
        QString message; // the finished text of `failed`

        static State failed(const QString& message) { return {Case::failed, message}; }
        bool operator==(const State&) const = default;
    };

    // A name conflict a running transfer waits on; answered once through `resume`. For a folder
    // that refuses new files, replace means writing the file in place.
    struct ConflictPrompt {
        QUuid id;
        QString displayPath;
        RemoteTransferService::Direction direction = RemoteTransferService::Direction::download;
        qsizetype remaining = 0;
        RemoteTransferService::ConflictReason reason =
            RemoteTransferService::ConflictReason::exists;
        std::function<void(const FileTransferResolution&)> resume;

        bool operator==(const ConflictPrompt& other) const { return id == other.id; }
    };

    // The question a connection waits on before it sends anything to a server whose host key was
    // never seen; answered once through `answerHostKeyPrompt`.
    struct HostKeyPrompt {
        HostKeyQuestion question;
        std::function<void(bool trust)> answer;

        bool operator==(const HostKeyPrompt& other) const { return question == other.question; }
    };

    // What the model is built from; empty members take the app's own services.
    struct Dependencies {
        // The keychain's secret of an account (KeychainHelper::load).
        std::function<QFuture<std::optional<QString>>(const QString& account)> loadSecret;
        // The client for the connection's protocol, configured with the secret.
        std::function<std::shared_ptr<RemoteFileSystem>(
            const RemoteConnection&, const QString& secret, RemoteServerMessageHandler)>
            makeClient;
        // The local file URLs on the system's general pasteboard.
        std::function<QList<QUrl>()> pasteboardURLs;
        // Where drag-out folders are made (AppFolders::privateTemporary()).
        QString dragOutFolder;
        RemoteTransferService::Timings transferTimings;
    };

    static constexpr qsizetype kMaxBackStack = 50;

    // Reads no secret and connects nothing: the first start() reads the secret and builds the
    // client.
    explicit RemoteBrowserViewModel(RemoteConnection& connection);
    RemoteBrowserViewModel(RemoteConnection& connection, Dependencies dependencies,
                           QObject* parent = nullptr);
    // Closes the session in the background and cancels a running transfer.
    ~RemoteBrowserViewModel() override;

    // The client the model builds for `connection` by its protocol (unknown ones as SFTP).
    static std::shared_ptr<RemoteFileSystem> makeClient(const RemoteConnection& connection,
                                                        const QString& secret,
                                                        RemoteServerMessageHandler onMessage);
    // The server under whose name the journal of uploads notes this connection's temporaries; a
    // bucket is a server of its own.
    static QString uploadJournalKey(const RemoteConnection& connection);
    // "SFTP", "FTP", "FTP+TLS" or "Amazon S3"; SFTP for a name that matches no protocol.
    static QString protocolDisplayName(const QString& protocolRaw);
    // The path of `name` inside the remote folder `base`.
    static QString joinRemotePath(const QString& base, const QString& name);
    // `path` without its last component (a trailing "/" ignored); "/" when nothing is left.
    static QString parentRemotePath(const QString& path);

    // --- Observed state ---
    RemoteConnection& connection() const { return *m_connection; }
    QString connectionName() const;
    const State& state() const { return m_state; }
    const QString& currentPath() const { return m_currentPath; }
    // The listed entries the panel shows: names starting with "." only while hidden files are
    // shown.
    const QList<RemoteFileEntry>& entries() const { return m_entries; }
    bool showHiddenFiles() const { return m_showHiddenFiles; }
    // Shows or hides the hidden entries of the listing; a hidden entry leaves the selection.
    void setShowHiddenFiles(bool show);
    const QSet<QString>& selectedEntryIDs() const { return m_selectedEntryIDs; }
    void setSelectedEntryIDs(const QSet<QString>& ids);
    FileTransferProgress* transferProgress() const { return m_transferProgress; }
    RemoteActivityLog* activityLog() const { return m_activityLog; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString>& message);
    const std::optional<ConflictPrompt>& pendingConflict() const { return m_pendingConflict; }
    void setPendingConflict(const std::optional<ConflictPrompt>& prompt);
    const std::optional<RemoteFileEntry>& pendingRename() const { return m_pendingRename; }
    void setPendingRename(const std::optional<RemoteFileEntry>& entry);
    const std::optional<QList<RemoteFileEntry>>& pendingDelete() const { return m_pendingDelete; }
    void setPendingDelete(const std::optional<QList<RemoteFileEntry>>& entries);
    const QStringList& backStack() const { return m_backStack; }
    // The stored password could not be read from the keyring: the view asks the user for it.
    // Set by a start that found no readable secret; cleared by the answer.
    bool isPasswordRequested() const { return m_passwordRequested; }
    // The unknown host key the connection being made waits on; the view asks the user.
    const std::optional<HostKeyPrompt>& pendingHostKeyPrompt() const { return m_hostKeyPrompt; }
    // Trusts (the key is pinned and the connection goes on) or refuses the pending key; nothing
    // without one. Disconnecting and closing the tab refuse it.
    void answerHostKeyPrompt(bool trust);
    // Connects with a password the user typed (used for this session only, never stored).
    QFuture<void> providePassword(const QString& password);
    // The user declined to type it: the tab stays failed with its message.
    void declinePassword();

    // --- Session ---
    // Connects and lists the first folder, then removes in the background what interrupted
    // uploads left on the server; does nothing once a start has reached `ready`, unless the
    // session was lost since (Retry then connects again), nor while the tab waits for the user to
    // open it.
    QFuture<void> start();
    // The user opens the connection: ends the wait of a restored tab, then start().
    QFuture<void> openConnection();
    // Whether the tab waits for openConnection() (a tab restored from a saved session).
    bool isWaitingToBeOpened() const { return m_waitingToBeOpened; }
    // Closes the session; a later start() connects anew.
    QFuture<void> disconnect();

    // --- Navigation ---
    QFuture<void> navigate(const QString& path);
    QFuture<void> navigateUp() override;
    QFuture<void> goBack() override;

    // --- File operations ---
    // Makes a folder under the first default name that neither the listing nor the server
    // holds, then opens its rename.
    QFuture<void> createNewFolder();
    // Renames or (with a "/" in the name) moves the entry; refuses a name another item holds,
    // with the text a local rename shows, and replaces nothing.
    QFuture<void> commitRename(const RemoteFileEntry& entry, const QString& newName);
    QFuture<void> confirmDelete(const QList<RemoteFileEntry>& entries);

    // --- Transfers and clipboard ---
    // The listed entries whose path is selected, in listing order.
    QList<RemoteFileEntry> selectedEntries() const;
    // Puts the selection into the in-app remote clipboard; nothing without a selection.
    void copySelectedToClipboard();
    // Uploads the file URLs of the general pasteboard into the current folder; a remote
    // clipboard item alone is refused (remote to remote is not supported).
    QFuture<void> paste();
    QFuture<void> performUpload(const QList<QUrl>& localURLs, const QString& remoteFolder);
    QFuture<void> performDownload(const QList<RemoteFileEntry>& entries, const QUrl& folder);
    // The entry point of every caller outside the model: the selection stands in for an empty
    // list.
    QFuture<void> download(const QList<RemoteFileEntry>& entries, const QUrl& folder);
    // The drag-out download: into a new private folder, named like the entry. Bypasses the busy
    // flag and the engine. Fails with the client's or the file system's error.
    QFuture<QUrl> downloadToTemp(const QString& remotePath, const QString& name);
    // The local copy of `entry` offered to another program's drop; answers at once. The first ask
    // starts downloading it and gets nothing: a drop request never waits on the network, and the
    // activity log says when the file is ready to drag again. A changed entry downloads anew.
    std::optional<QUrl> dragOutFile(const RemoteFileEntry& entry);
    // The finished local copy of `entry` from an earlier drag-out, while it is still there.
    std::optional<QUrl> localDragOutCopy(const RemoteFileEntry& entry) const;
    // Downloads `entry` into a new drag-out folder through the transfer engine (progress, cancel
    // and activity lines as any download), so that a drag can hand over a local file; the log
    // says where it landed. Finishes with the file, or nothing when it did not arrive.
    QFuture<std::optional<QUrl>> downloadForDragOut(const RemoteFileEntry& entry);
    // Writes the file `entry` where a direct-save drop target asked for it (`localPath`, already
    // checked to be a plain local file name) through the transfer engine, and returns at once:
    // true when the download has started, false when the tab cannot take it (a folder, no
    // session, busy: then `errorMessage` says so).
    bool saveDraggedFile(const RemoteFileEntry& entry, const QString& localPath);
    // Raises a conflict prompt and finishes with the user's answer.
    QFuture<FileTransferResolution>
    requestConflict(const RemoteTransferService::RemoteTransferConflict& conflict,
                    qsizetype remaining);
    // Answers the pending prompt once; nothing without one.
    void resolveConflict(const FileTransferResolution& resolution);
    // The engine's log callback: appends to this tab's activity log.
    RemoteTransferService::LogHandler makeLogCallback() const;

    // --- RemoteTabBrowser ---
    QUuid connectionID() const override;
    bool canGoBack() const override { return !m_backStack.isEmpty(); }
    QFuture<void> disconnectFromServer() override { return disconnect(); }
    void deferConnectionUntilOpened() override;

signals:
    void connectionNameChanged();
    void stateChanged();
    void currentPathChanged();
    void entriesChanged();
    void showHiddenFilesChanged();
    void selectedEntryIDsChanged();
    void errorMessageChanged();
    void pendingConflictChanged();
    void pendingRenameChanged();
    void pendingDeleteChanged();
    void backStackChanged();
    void passwordRequestedChanged();
    void pendingHostKeyPromptChanged();

private:
    bool isBusy() const;
    bool isS3() const;
    void setState(const State& state);
    void setCurrentPath(const QString& path);
    void setEntries(const QList<RemoteFileEntry>& entries);
    void setBackStack(const QStringList& stack);
    void setPasswordRequested(bool requested);
    // Reads the secret and builds the client, once (again after the keyring withheld it);
    // `m_clientReady` finishes when that is done.
    void readSecretOnce();
    // Makes the client for `secret` and lets an SFTP client put unknown host keys to the user.
    void buildClient(const QString& secret);
    void setPendingHostKeyPrompt(const std::optional<HostKeyPrompt>& prompt);
    void log(const QString& message, RemoteActivityLog::Level level);
    // The localised description of an error, as alerts and activity lines show it.
    static QString describe(std::exception_ptr error);
    void applyListing(const QString& path, QFuture<QList<RemoteFileEntry>> listing);
    // Text, activity line (`level`) and alert for a failed operation.
    void reportFailure(std::exception_ptr error, RemoteActivityLog::Level level);
    void selectFirstNamed(const QString& name);
    void continueStart(const std::shared_ptr<QPromise<void>>& done);
    // Makes the first of `candidates` that the server does not hold yet.
    void createFirstFreeFolder(const std::shared_ptr<QPromise<void>>& done, QStringList candidates);
    void createFolderNamed(const std::shared_ptr<QPromise<void>>& done, const QString& name,
                           const QString& newPath);
    // Whether `newPath` (`newName` in the entry's folder, or a path elsewhere) names an item other
    // than `entry`; fails with the client's error when the server cannot tell.
    QFuture<bool> isTakenByAnother(const RemoteFileEntry& entry, const QString& newPath,
                                   const QString& newName) const;
    QFuture<void> renameEntry(const RemoteFileEntry& entry, const QString& newPath,
                              const QString& newName);
    QFuture<void> renameS3Folder(const RemoteFileEntry& entry, const QString& newPath,
                                 const QString& newName);
    void deleteNext(const std::shared_ptr<QPromise<void>>& done, QList<RemoteFileEntry> entries,
                    qsizetype index, qsizetype failures);
    // Removes every object below an S3 folder and then its marker, one by one; finishes with the
    // first failure, after trying every object, each failed one with its own activity line.
    QFuture<void> deleteS3Folder(const RemoteFileEntry& folder);
    struct S3FolderDeletion;
    void listS3FolderNext(const std::shared_ptr<S3FolderDeletion>& deletion);
    void deleteS3ObjectNext(const std::shared_ptr<S3FolderDeletion>& deletion, qsizetype index);
    QFuture<void> downloadItems(const QList<RemoteTransferService::DownloadItem>& items,
                                const QUrl& folder);
    // A new, empty drag-out folder; empty when it cannot be made.
    QString makeDragOutFolder() const;
    RemoteTransferService::ConflictHandler makeConflictCallback(qsizetype remaining);
    void finishTransfer(const std::shared_ptr<QPromise<void>>& done, std::exception_ptr error,
                        const std::optional<QString>& relist);

    QPointer<RemoteConnection> m_connection;
    Dependencies m_dependencies;
    std::shared_ptr<RemoteFileSystem> m_fileSystem;
    QFuture<void> m_clientReady;
    RemoteServerMessageHandler m_onServerMessage;
    bool m_secretRequested = false;
    bool m_waitingToBeOpened = false;
    // The keyring answered with an error, not with "no item": no client was made.
    bool m_secretUnreadable = false;
    bool m_passwordRequested = false;
    std::optional<HostKeyPrompt> m_hostKeyPrompt;
    // Drag-out downloads by entry, finished or under way.
    QHash<RemoteFileEntry, QFuture<QUrl>> m_dragOutFiles;
    RemoteTransferService m_transferService;
    FileTransferProgress* m_transferProgress;
    RemoteActivityLog* m_activityLog;

    State m_state;
    QString m_currentPath;
    // The whole listing of `m_currentPath`, of which `m_entries` is the shown part.
    QList<RemoteFileEntry> m_listedEntries;
    QList<RemoteFileEntry> m_entries;
    bool m_showHiddenFiles = false;
    bool m_hasStartedSuccessfully = false;
    QSet<QString> m_selectedEntryIDs;
    std::optional<QString> m_errorMessage;
    std::optional<ConflictPrompt> m_pendingConflict;
    std::optional<RemoteFileEntry> m_pendingRename;
    std::optional<QList<RemoteFileEntry>> m_pendingDelete;
    QStringList m_backStack;
    bool m_isGoingBack = false;
    qint64 m_navToken = 0;
};
