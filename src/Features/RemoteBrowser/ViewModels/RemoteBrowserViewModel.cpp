#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "Common/Utilities/FilePasteboardService.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/RemoteBrowser/ViewModels/RemoteFutureWatch.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/KeychainHelper.h"
#include "Infrastructure/RemoteFileSystem/S3RemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"

#include <QtConcurrent>

using Level = RemoteActivityLog::Level;
using namespace RemoteFutureWatch;

namespace {

RemoteBrowserViewModel::Dependencies withDefaults(RemoteBrowserViewModel::Dependencies deps)
{
    if (!deps.loadSecret)
        deps.loadSecret = [](const QString& account) { return KeychainHelper::load(account); };
    if (!deps.makeClient)
        deps.makeClient = &RemoteBrowserViewModel::makeClient;
    if (!deps.pasteboardURLs) {
        // The app's own copy as it was made, another program's URLs by the bytes they encode.
        deps.pasteboardURLs = [] {
            return FilePasteboardService::shared().currentURLs().value_or(QList<QUrl>());
        };
    }
    if (deps.dragOutFolder.isEmpty())
        deps.dragOutFolder = AppFolders::privateTemporary();
    return deps;
}

} // namespace

RemoteBrowserViewModel::RemoteBrowserViewModel(RemoteConnection& connection)
    : RemoteBrowserViewModel(connection, Dependencies())
{
}

RemoteBrowserViewModel::RemoteBrowserViewModel(RemoteConnection& connection,
                                               Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_connection(&connection)
    , m_dependencies(withDefaults(std::move(dependencies)))
    , m_transferService(m_dependencies.transferTimings, uploadJournalKey(connection))
    , m_transferProgress(new FileTransferProgress(this))
    , m_activityLog(new RemoteActivityLog(connection.name(), this))
{
    connect(&connection, &RemoteConnection::nameChanged, this,
            &RemoteBrowserViewModel::connectionNameChanged);
    // The log, not the model, receives the client's lines: a line that arrives after the tab
    // closed is dropped with the log.
    QPointer<RemoteActivityLog> log = m_activityLog;
    RemoteServerMessageHandler onMessage = [log](const QString& message, Level level) {
        MainThread::post([log, message, level] {
            if (log)
                log->append(message, level);
        });
    };
    m_onServerMessage = onMessage;
}

void RemoteBrowserViewModel::readSecretOnce()
{
    if (m_secretRequested)
        return;
    m_secretRequested = true;
    auto ready = startedPromise();
    m_clientReady = ready->future();
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_dependencies.loadSecret(m_connection->passwordAccount()),
             [self, ready](QFuture<std::optional<QString>> secret) {
                 if (self) {
                     if (std::exception_ptr error = errorOf(secret)) {
                         // Sending an empty password would earn a misleading refusal.
                         self->m_secretUnreadable = true;
                         AppLog::error(LogCategory::remoteConnection,
                                       QStringLiteral("stored secret unreadable: ")
                                           + describe(error));
                     } else {
                         std::optional<QString> value;
                         if (secret.resultCount() > 0)
                             value = secret.result();
                         self->buildClient(value.value_or(QString()));
                     }
                 }
                 ready->finish();
             });
}

RemoteBrowserViewModel::~RemoteBrowserViewModel()
{
    if (m_hostKeyPrompt)
        m_hostKeyPrompt->answer(false);
    m_transferService.cancelRunningTasks();
    if (auto fileSystem = m_fileSystem) {
        // The session closes even when the user never pressed Disconnect; nothing is logged.
        (void)QtConcurrent::run(BlockingWorkPool::instance(),
                                [fileSystem] { fileSystem->disconnect().waitForFinished(); });
    }
}

QString RemoteBrowserViewModel::uploadJournalKey(const RemoteConnection& connection)
{
    return connection.protocolRaw() + QStringLiteral("://") + connection.username() + u'@'
           + connection.server().trimmed().toLower() + u':' + QString::number(connection.port())
           + u'/' + connection.s3Bucket().value_or(QString());
}

std::shared_ptr<RemoteFileSystem>
RemoteBrowserViewModel::makeClient(const RemoteConnection& connection, const QString& secret,
                                   RemoteServerMessageHandler onMessage)
{
    switch (connection.remoteProtocol()) {
    case RemoteProtocol::ftp:
    case RemoteProtocol::ftps:
        return std::make_shared<FTPRemoteFileSystem>(
            connection.remoteProtocol() == RemoteProtocol::ftp ? FTPRemoteFileSystem::Variant::ftp
                                                               : FTPRemoteFileSystem::Variant::ftps,
            connection.server(), int(connection.port()), connection.username(), secret,
            std::move(onMessage));
    case RemoteProtocol::s3:
        return std::make_shared<S3RemoteFileSystem>(
            connection.username(), secret,
            connection.s3Region().value_or(QStringLiteral("us-east-1")),
            connection.s3Bucket().value_or(QString()), connection.remotePath().value_or(QString()),
            connection.s3Endpoint(), std::move(onMessage));
    case RemoteProtocol::sftp:
        break;
    }
    return std::make_shared<SFTPRemoteFileSystem>(connection.server(), connection.port(),
                                                  connection.username(), secret,
                                                  std::move(onMessage));
}

QString RemoteBrowserViewModel::protocolDisplayName(const QString& protocolRaw)
{
    switch (remoteProtocolFromRawOrSftp(protocolRaw)) {
    case RemoteProtocol::ftp:
        return QStringLiteral("FTP");
    case RemoteProtocol::ftps:
        return QStringLiteral("FTP+TLS");
    case RemoteProtocol::s3:
        return QStringLiteral("Amazon S3");
    case RemoteProtocol::sftp:
        break;
    }
    return QStringLiteral("SFTP");
}

QString RemoteBrowserViewModel::joinRemotePath(const QString& base, const QString& name)
{
    if (base.isEmpty() || base == QLatin1String("/"))
        return QLatin1Char('/') + name;
    if (base.endsWith(QLatin1Char('/')))
        return base + name;
    return base + QLatin1Char('/') + name;
}

QString RemoteBrowserViewModel::parentRemotePath(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral("/");
    const QString parent = trimmed.left(slash);
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}

QString RemoteBrowserViewModel::connectionName() const
{
    return m_connection ? m_connection->name() : QString();
}

QUuid RemoteBrowserViewModel::connectionID() const
{
    return m_connection ? m_connection->id() : QUuid();
}

bool RemoteBrowserViewModel::isBusy() const
{
    return m_transferProgress->isActive();
}

bool RemoteBrowserViewModel::isS3() const
{
    return fromRaw<RemoteProtocol>(m_connection->protocolRaw()) == RemoteProtocol::s3;
}

// --- Setters: an equal value changes nothing and notifies no one ---

void RemoteBrowserViewModel::setState(const State& state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void RemoteBrowserViewModel::setCurrentPath(const QString& path)
{
    if (m_currentPath == path)
        return;
    m_currentPath = path;
    emit currentPathChanged();
}

void RemoteBrowserViewModel::setEntries(const QList<RemoteFileEntry>& entries)
{
    m_listedEntries = entries;
    QList<RemoteFileEntry> shown;
    for (const RemoteFileEntry& entry : entries) {
        if (m_showHiddenFiles || !entry.name.startsWith(QLatin1Char('.')))
            shown.append(entry);
    }
    if (m_entries == shown)
        return;
    m_entries = shown;
    emit entriesChanged();
}

void RemoteBrowserViewModel::setShowHiddenFiles(bool show)
{
    if (m_showHiddenFiles == show)
        return;
    m_showHiddenFiles = show;
    emit showHiddenFilesChanged();
    setEntries(m_listedEntries);
    // Commands act on the selection; none may reach an entry the panel no longer shows.
    QSet<QString> shownSelection;
    for (const RemoteFileEntry& entry : m_entries) {
        if (m_selectedEntryIDs.contains(entry.path))
            shownSelection.insert(entry.path);
    }
    setSelectedEntryIDs(shownSelection);
}

void RemoteBrowserViewModel::setSelectedEntryIDs(const QSet<QString>& ids)
{
    if (m_selectedEntryIDs == ids)
        return;
    m_selectedEntryIDs = ids;
    emit selectedEntryIDsChanged();
}

void RemoteBrowserViewModel::setErrorMessage(const std::optional<QString>& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void RemoteBrowserViewModel::setPendingConflict(const std::optional<ConflictPrompt>& prompt)
{
    if (m_pendingConflict == prompt)
        return;
    m_pendingConflict = prompt;
    emit pendingConflictChanged();
}

void RemoteBrowserViewModel::setPendingRename(const std::optional<RemoteFileEntry>& entry)
{
    if (m_pendingRename == entry)
        return;
    m_pendingRename = entry;
    emit pendingRenameChanged();
}

void RemoteBrowserViewModel::setPendingDelete(const std::optional<QList<RemoteFileEntry>>& entries)
{
    if (m_pendingDelete == entries)
        return;
    m_pendingDelete = entries;
    emit pendingDeleteChanged();
}

void RemoteBrowserViewModel::setBackStack(const QStringList& stack)
{
    if (m_backStack == stack)
        return;
    m_backStack = stack;
    emit backStackChanged();
}

void RemoteBrowserViewModel::log(const QString& message, Level level)
{
    m_activityLog->append(message, level);
}

QString RemoteBrowserViewModel::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError& appError) {
        return appError.description();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

void RemoteBrowserViewModel::reportFailure(std::exception_ptr error, Level level)
{
    const QString message = describe(error);
    log(message, level);
    setErrorMessage(message);
}

// --- Session ---

void RemoteBrowserViewModel::deferConnectionUntilOpened()
{
    if (m_secretRequested)
        return;
    m_waitingToBeOpened = true;
    setState({State::Case::disconnected, {}});
}

QFuture<void> RemoteBrowserViewModel::openConnection()
{
    m_waitingToBeOpened = false;
    return start();
}

QFuture<void> RemoteBrowserViewModel::start()
{
    if (m_waitingToBeOpened)
        return finishedFuture();
    // A session lost after its first listing is opened again by Retry; a live one is kept.
    if (m_hasStartedSuccessfully && m_state.kind != State::Case::failed)
        return finishedFuture();
    m_hasStartedSuccessfully = false;
    setState({State::Case::connecting, {}});
    log(L10n::format(QStringLiteral("remote.activity.connecting %@ %@ %@"),
                     {protocolDisplayName(m_connection->protocolRaw()), m_connection->server(),
                      QString::number(m_connection->port())}),
        Level::info);
    // The keyring that withheld the secret may have been unlocked since: ask it again before
    // the user.
    if (m_secretUnreadable && !m_fileSystem) {
        m_secretUnreadable = false;
        m_secretRequested = false;
    }
    readSecretOnce();
    auto done = startedPromise();
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_clientReady, [self, done](QFuture<void>) {
        if (self && !self->m_fileSystem && self->m_secretUnreadable) {
            const QString message = L10n::text("remote.password.unreadable.message");
            self->log(message, Level::error);
            self->setState(State::failed(message));
            self->setPasswordRequested(true);
            done->finish();
            return;
        }
        if (!self || !self->m_fileSystem) {
            done->finish();
            return;
        }
        whenDone(self->m_fileSystem->connect(), [self, done](QFuture<void> connected) {
            if (!self) {
                done->finish();
                return;
            }
            if (std::exception_ptr error = errorOf(connected)) {
                const QString message = describe(error);
                self->log(message, Level::error);
                self->setState(State::failed(message));
                done->finish();
                return;
            }
            self->log(L10n::text("remote.activity.connected"), Level::success);
            self->continueStart(done);
        });
    });
    return done->future();
}

void RemoteBrowserViewModel::continueStart(const std::shared_ptr<QPromise<void>>& done)
{
    QPointer<RemoteBrowserViewModel> self = this;
    const auto openFirst = [self, done](const QString& folder) {
        whenDone(self->navigate(folder), [self, done](QFuture<void>) {
            if (self && self->m_state.kind == State::Case::ready) {
                self->m_hasStartedSuccessfully = true;
                // What cut uploads left on this server goes now, not only with the next upload
                // into the same folder; after the first listing, which it must not hold up.
                (void)self->m_transferService.removeInterruptedUploads(self->m_fileSystem);
            }
            done->finish();
        });
    };
    const std::optional<QString> saved = m_connection->remotePath();
    if (!isS3() && saved && !saved->isEmpty()) {
        openFirst(*saved);
        return;
    }
    whenDone(m_fileSystem->homeDirectory(), [self, done, openFirst](QFuture<QString> home) {
        if (!self) {
            done->finish();
            return;
        }
        QString folder = QStringLiteral("/");
        if (!errorOf(home) && home.resultCount() > 0)
            folder = home.result();
        openFirst(folder);
    });
}

QFuture<void> RemoteBrowserViewModel::providePassword(const QString& password)
{
    setPasswordRequested(false);
    if (m_fileSystem)
        return finishedFuture();
    m_secretUnreadable = false;
    m_secretRequested = true;
    buildClient(password);
    return start();
}

void RemoteBrowserViewModel::buildClient(const QString& secret)
{
    m_fileSystem = m_dependencies.makeClient(*m_connection, secret, m_onServerMessage);
    auto sftp = std::dynamic_pointer_cast<SFTPRemoteFileSystem>(m_fileSystem);
    if (!sftp)
        return;
    // The client's worker waits here, before any credential is sent, until the user answers.
    QPointer<RemoteBrowserViewModel> self = this;
    sftp->setHostKeyQuestion([self](const HostKeyQuestion& question) {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> answer = promise->future();
        MainThread::post([self, question, promise] {
            const auto reply = [promise](bool trust) {
                if (promise->future().isFinished())
                    return;
                promise->addResult(trust);
                promise->finish();
            };
            if (!self) {
                reply(false);
                return;
            }
            self->setPendingHostKeyPrompt(HostKeyPrompt{question, reply});
        });
        // A prompt dropped unanswered (the tab went away) finishes the promise without a result.
        answer.waitForFinished();
        return answer.resultCount() > 0 && answer.result();
    });
}

void RemoteBrowserViewModel::answerHostKeyPrompt(bool trust)
{
    if (!m_hostKeyPrompt)
        return;
    const HostKeyPrompt prompt = *m_hostKeyPrompt;
    setPendingHostKeyPrompt(std::nullopt);
    prompt.answer(trust);
}

void RemoteBrowserViewModel::setPendingHostKeyPrompt(const std::optional<HostKeyPrompt>& prompt)
{
    if (!m_hostKeyPrompt && !prompt)
        return;
    m_hostKeyPrompt = prompt;
    emit pendingHostKeyPromptChanged();
}

void RemoteBrowserViewModel::declinePassword()
{
    setPasswordRequested(false);
}

void RemoteBrowserViewModel::setPasswordRequested(bool requested)
{
    if (m_passwordRequested == requested)
        return;
    m_passwordRequested = requested;
    emit passwordRequestedChanged();
}

QFuture<void> RemoteBrowserViewModel::disconnect()
{
    // A connection waiting for the user's trust would hold the client's queue up.
    answerHostKeyPrompt(false);
    auto done = startedPromise();
    QPointer<RemoteBrowserViewModel> self = this;
    const auto closed = [self, done] {
        if (self) {
            self->log(L10n::text("remote.activity.disconnected"), Level::info);
            self->setState({State::Case::disconnected, {}});
            self->m_hasStartedSuccessfully = false;
        }
        done->finish();
    };
    if (m_fileSystem)
        whenDone(m_fileSystem->disconnect(), [closed](QFuture<void>) { closed(); });
    else
        closed();
    return done->future();
}

// --- Navigation ---

QFuture<void> RemoteBrowserViewModel::navigate(const QString& path)
{
    if (isBusy()) {
        const QString message = L10n::text("remote.transfer.busy.navigate");
        log(message, Level::warning);
        setErrorMessage(message);
        return finishedFuture();
    }
    if (!m_isGoingBack && !m_currentPath.isEmpty() && m_currentPath != path) {
        QStringList stack = m_backStack;
        stack.append(m_currentPath);
        while (stack.size() > kMaxBackStack)
            stack.removeFirst();
        setBackStack(stack);
    }
    m_isGoingBack = false;
    const qint64 token = ++m_navToken;
    setState({State::Case::loading, {}});
    setSelectedEntryIDs({});

    auto done = startedPromise();
    if (!m_fileSystem) {
        setState(State::failed(
            RemoteFileSystemError::connection(QStringLiteral("not connected")).description()));
        done->finish();
        return done->future();
    }
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_fileSystem->listDirectory(path),
             [self, done, token, path](QFuture<QList<RemoteFileEntry>> listing) {
                 if (self && self->m_navToken == token)
                     self->applyListing(path, listing);
                 done->finish();
             });
    return done->future();
}

void RemoteBrowserViewModel::applyListing(const QString& path,
                                          QFuture<QList<RemoteFileEntry>> listing)
{
    const std::exception_ptr error = errorOf(listing);
    if (!error) {
        const QList<RemoteFileEntry> entries = listing.results().value(0);
        setCurrentPath(path);
        setEntries(entries);
        setState({State::Case::ready, {}});
        log(L10n::format(QStringLiteral("remote.activity.navigated %@ %lld"),
                         {FileNameBytes::displayed(path), QString::number(entries.size())}),
            Level::info);
        return;
    }
    const QString message = describe(error);
    try {
        std::rethrow_exception(error);
    } catch (const RemoteFileSystemError& remote) {
        using Case = RemoteFileSystemError::Case;
        if (remote.errorCase() == Case::connection
            || remote.errorCase() == Case::serverUnreachable) {
            log(message, Level::error);
            setState(State::failed(message));
            return;
        }
        if (remote.errorCase() == Case::dataChannelFailure && m_listedEntries.isEmpty())
            setCurrentPath(path);
    } catch (...) {
    }
    log(message, Level::warning);
    setState({State::Case::ready, {}});
    setErrorMessage(message);
}

QFuture<void> RemoteBrowserViewModel::navigateUp()
{
    if (m_currentPath.isEmpty() || m_currentPath == QLatin1String("/"))
        return finishedFuture();
    const std::optional<QString> bucket = m_connection->s3Bucket();
    if (isS3() && bucket && !bucket->isEmpty()) {
        const QString root = QLatin1Char('/') + *bucket;
        if (m_currentPath == root || m_currentPath == root + QLatin1Char('/'))
            return finishedFuture();
    }
    return navigate(parentRemotePath(m_currentPath));
}

QFuture<void> RemoteBrowserViewModel::goBack()
{
    if (m_backStack.isEmpty())
        return finishedFuture();
    QStringList stack = m_backStack;
    const QString target = stack.takeLast();
    setBackStack(stack);
    m_isGoingBack = true;
    return navigate(target);
}
