#include "Features/RemoteBrowser/ViewModels/RemoteTransferService.h"

#include "Features/RemoteBrowser/ViewModels/RemoteUploadJournal.h"
#include "Features/RemoteBrowser/ViewModels/RemoteUploadTemporaries.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/FileTransferService.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/FolderCreation.h"
#include "Infrastructure/Platform/FutureWait.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/PosixError.h"
#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"
#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <QtConcurrent>

#include <cstdio>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Level = RemoteActivityLog::Level;
using Policy = FileTransferConflictPolicy;
using namespace std::chrono_literals;

constexpr int kBreakerFailures = 8;
constexpr int kDataChannelBreakerFailures = 3;
constexpr auto kPollInterval = 5ms;
// Upload temporaries noted in the journal in one change: a kill leaves at most twice as many
// entries of names that are not on the server, each asked about once by the next sweep.
constexpr qsizetype kTemporariesNotedAhead = 32;

[[noreturn]] void throwCancelled()
{
    throw FileTransferError::cancelled();
}

QString number(qint64 value)
{
    return QString::number(value);
}

QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A server's refusal of a new name in a folder (an upload's temporary): the folder does not allow
// new files, though a file already in it may still be written in place.
class NewFilesRefused : public AppError {
public:
    explicit NewFilesRefused(const QString& folder)
        : m_folder(folder)
    {
    }
    QString localizationKey() const override
    {
        return QStringLiteral("remote.transfer.error.new_files_refused %@");
    }
    QString description() const override
    {
        return L10n::format(
            localizationKey(),
            {m_folder.isEmpty() ? QStringLiteral("/") : FileNameBytes::displayed(m_folder)});
    }

private:
    QString m_folder;
};

bool isNewFilesRefused(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NewFilesRefused&) {
        return true;
    } catch (...) {
        return false;
    }
}

// What the engine needs to know about one caught failure.
struct Failure {
    std::exception_ptr pointer;
    bool cancellation = false;
    bool permanent = false;
    bool dataChannel = false;
    QString localized;
};

Failure describe(std::exception_ptr pointer)
{
    Failure failure;
    failure.pointer = pointer;
    try {
        std::rethrow_exception(pointer);
    } catch (const FileTransferError& error) {
        failure.cancellation = error.errorCase() == FileTransferError::Case::cancelled;
        failure.localized = RemoteTransferService::localizedDescription(error);
    } catch (const NewFilesRefused& error) {
        failure.permanent = true;
        failure.localized = error.description();
    } catch (const std::exception& error) {
        failure.permanent = RemoteTransferService::isPermanentError(error);
        failure.dataChannel = RemoteTransferService::isDataChannelFailure(error);
        failure.localized = RemoteTransferService::localizedDescription(error);
    } catch (...) {
        failure.localized = QStringLiteral("unknown error");
    }
    return failure;
}

// Parent of a remote path by the platform's rule; "/" when nothing is left.
QString remoteParent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    return trimmed.left(slash);
}

QString remoteLastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// One batch: the shared pieces of the download and the upload. Lives on its worker thread.
class Run {
public:
    Run(std::shared_ptr<RemoteFileSystem> fs, QPointer<FileTransferProgress> progress,
        RemoteTransferService::ConflictHandler onConflict, RemoteTransferService::LogHandler onLog,
        const RemoteTransferService::Timings& timings, std::shared_ptr<TransferCancellation> task)
        : m_fs(std::move(fs))
        , m_progress(std::move(progress))
        , m_onConflict(std::move(onConflict))
        , m_onLog(std::move(onLog))
        , m_timings(timings)
        , m_task(std::move(task))
    {
    }

    RemoteFileSystem& fs() { return *m_fs; }
    const RemoteTransferService::Timings& timings() const { return m_timings; }

    // The application's exit ends a run too: the main thread no longer answers its hops, and
    // the thread pool waits for the run before the process can end.
    bool taskCancelled() const { return m_task->flag() || QCoreApplication::closingDown(); }
    void checkTask() const
    {
        if (taskCancelled())
            throwCancelled();
    }

    // A pause that ends early, without an error, when the task is cancelled.
    void pause(std::chrono::milliseconds duration) const
    {
        m_cancelSeen.reset();
        const auto deadline = std::chrono::steady_clock::now() + duration;
        while (!taskCancelled()) {
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= 0ms)
                return;
            QThread::usleep(std::chrono::duration_cast<std::chrono::microseconds>(
                                std::min<std::chrono::steady_clock::duration>(left, kPollInterval))
                                .count());
        }
    }

    // Runs `work` on the main thread and waits for its result.
    template <typename Work> auto onMain(Work work) -> decltype(work())
    {
        using Result = decltype(work());
        auto promise = std::make_shared<std::promise<Result>>();
        std::future<Result> result = promise->get_future();
        MainThread::post([promise, work]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    promise->set_value();
                } else {
                    promise->set_value(work());
                }
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        while (result.wait_for(kPollInterval) != std::future_status::ready) {
            if (taskCancelled())
                throwCancelled();
        }
        return result.get();
    }

    // Waits for a client's future, going on as soon as it ends; a cancelled task cancels it.
    template <typename T> T await(QFuture<T> future) const
    {
        m_cancelSeen.reset();
        if (!FutureWait::until(
                QFuture<void>(future), [this] { return taskCancelled(); }, kPollInterval)) {
            future.cancel();
            throwCancelled();
        }
        try {
            future.waitForFinished(); // rethrows the client's error
        } catch (const QUnhandledException& wrapped) {
            if (wrapped.exception())
                std::rethrow_exception(wrapped.exception());
            throw;
        }
        if (future.isCanceled())
            throwCancelled();
        if constexpr (!std::is_void_v<T>)
            return future.result();
    }

    // One step of the progress or of the log, run on the main thread.
    using MainStep = std::function<void()>;

    MainStep logStep(const QString& message, Level level) const
    {
        if (!m_onLog)
            return {};
        return [onLog = m_onLog, message, level] { onLog(message, level); };
    }
    MainStep showStep(const QString& name) const
    {
        return [progress = m_progress, name] {
            if (progress)
                progress->setCurrentFileName(name);
        };
    }
    MainStep countStep(const QString& name) const
    {
        return [progress = m_progress, name] {
            if (!progress)
                return;
            progress->setCurrentFileName(name);
            progress->setCompleted(progress->completed() + 1);
        };
    }

    // Runs `steps` on the main thread in one turn, in order, and waits for them all: the steps of
    // one moment (a file counted and its line logged) cost one hop, which a batch of small files
    // pays for every file. The same turn reads the progress's cancel flag, which answers the check
    // before the next file when the run does nothing else before it.
    void together(const QList<MainStep>& steps)
    {
        m_cancelSeen = onMain([steps, progress = m_progress] {
            for (const MainStep& step : steps) {
                if (step)
                    step();
            }
            return progress && progress->isCancelled();
        });
    }

    void log(const QString& message, Level level) { together({logStep(message, level)}); }

    FileTransferResolution askConflict(const RemoteTransferService::RemoteTransferConflict& c)
    {
        if (!m_onConflict)
            return {Policy::skip, false};
        auto onConflict = m_onConflict;
        m_cancelSeen.reset();
        QFuture<FileTransferResolution> answer = onMain([onConflict, c] { return onConflict(c); });
        return await(answer);
    }

    // An item left out because its name cannot be used safely here.
    void noteSkippedUnsafe() { ++m_skippedUnsafe; }
    qsizetype takeSkippedUnsafe() { return std::exchange(m_skippedUnsafe, 0); }

    bool progressCancelled()
    {
        if (const std::optional<bool> seen = std::exchange(m_cancelSeen, std::nullopt))
            return *seen;
        auto progress = m_progress;
        return onMain([progress] { return progress && progress->isCancelled(); });
    }
    void startProgress(qint64 total)
    {
        auto progress = m_progress;
        onMain([progress, total] {
            if (progress)
                progress->start(total);
        });
        m_started = true;
    }

    // Every way out of a started run finishes the progress, without waiting for it.
    ~Run()
    {
        if (!m_started)
            return;
        auto progress = m_progress;
        MainThread::post([progress] {
            if (progress)
                progress->finish();
        });
    }

    // Runs `operation` up to four times with growing pauses; permanent and data-channel failures
    // and cancellation end it at once.
    void withExponentialRetry(const std::function<void()>& operation) const
    {
        for (int retries = 0;; ++retries) {
            try {
                operation();
                return;
            } catch (...) {
                const Failure failure = describe(std::current_exception());
                if (failure.cancellation)
                    throwCancelled();
                if (failure.permanent || failure.dataChannel || retries == 3)
                    std::rethrow_exception(failure.pointer);
            }
            pause(m_timings.retryPauses[retries]);
            checkTask();
        }
    }

private:
    std::shared_ptr<RemoteFileSystem> m_fs;
    QPointer<FileTransferProgress> m_progress;
    qsizetype m_skippedUnsafe = 0;
    RemoteTransferService::ConflictHandler m_onConflict;
    RemoteTransferService::LogHandler m_onLog;
    RemoteTransferService::Timings m_timings;
    std::shared_ptr<TransferCancellation> m_task;
    bool m_started = false;
    // The cancel flag as the last hop read it, while the run has done nothing since.
    mutable std::optional<bool> m_cancelSeen;
};

// The entries of one batch, their retries and the summary, for both directions.
struct PlannedFile {
    QString source;
    QString target;
    QString displayName;
};

struct FailedFile {
    PlannedFile file;
    bool replacing = false;
    // Written over the existing file, as the user allowed for a folder that takes no new files.
    bool inPlace = false;
};

QString activity(const char* key, const QStringList& arguments = {})
{
    return L10n::format(QString::fromLatin1(key), arguments);
}

// Tells the tab's log how many items of the batch were left out and why.
void reportSkippedUnsafe(Run& run)
{
    if (const qsizetype skipped = run.takeSkippedUnsafe(); skipped > 0)
        run.log(activity("remote.activity.skipped_unsafe %lld", {number(skipped)}), Level::warning);
}

// Opens a batch of `count` files: false (after logging an empty batch) when there is nothing.
bool beginBatch(Run& run, qsizetype count, const char* queuedKey)
{
    if (count == 0) {
        run.log(activity("remote.activity.batch.done %lld", {number(0)}), Level::info);
        return false;
    }
    run.startProgress(count);
    run.log(activity(queuedKey, {number(count)}), Level::info);
    return true;
}

// Before file `index`: stops a cancelled batch, and rests after every hundred files.
void checkpoint(Run& run, qsizetype index)
{
    run.checkTask();
    if (run.progressCancelled()) {
        run.log(activity("remote.activity.cancelled"), Level::warning);
        throwCancelled();
    }
    if (index != 0 && index % 100 == 0)
        run.pause(run.timings().everyHundredFiles);
}

// The answer for a target that exists: nothing for a skip (logged and counted), else whether to
// replace; keep-both moves `file.target` to the name `keepBoth` gives. An answer for all is
// kept in `stored`.
std::optional<bool> resolveExisting(Run& run, PlannedFile& file,
                                    RemoteTransferService::Direction direction,
                                    std::optional<Policy>& stored,
                                    const std::function<QString()>& keepBoth)
{
    Policy policy;
    if (stored) {
        policy = *stored;
    } else {
        const FileTransferResolution answer = run.askConflict({file.target, direction});
        policy = answer.policy;
        if (answer.applyToAll)
            stored = policy;
    }
    if (policy == Policy::skip) {
        run.together(
            {run.logStep(activity("remote.activity.skip %@", {file.displayName}), Level::warning),
             run.countStep(file.displayName)});
        return std::nullopt;
    }
    if (policy == Policy::replace)
        return true;
    file.target = keepBoth();
    return false;
}

// A tripped breaker: every file after `index` counts as failed, for the retry pass; then the
// breaker's line.
void abandonRest(Run& run, const QList<PlannedFile>& files, qsizetype index,
                 QList<FailedFile>& failed, const QString& breakerLine)
{
    QList<Run::MainStep> steps;
    for (qsizetype rest = index + 1; rest < files.size(); ++rest) {
        failed.append({files[rest], false});
        steps.append(run.countStep(files[rest].displayName));
    }
    steps.append(run.logStep(breakerLine, Level::error));
    run.together(steps);
}

// Shared second half of both directions: between the passes, the retry pass and the summary.
void retryAndSummarise(Run& run, const QList<FailedFile>& failed, qsizetype fileCount,
                       const std::function<void(const FailedFile&)>& transferOnce)
{
    if (failed.isEmpty()) {
        run.log(activity("remote.activity.batch.done %lld", {number(fileCount)}), Level::success);
        return;
    }
    run.checkTask();
    run.log(activity("remote.activity.retry.start %lld", {number(failed.size())}), Level::info);
    run.pause(run.timings().beforeRetryPass);
    qsizetype failedAgain = 0;
    for (const FailedFile& entry : failed) {
        run.checkTask();
        if (run.progressCancelled())
            throwCancelled();
        try {
            transferOnce(entry);
            run.log(activity("remote.activity.retry.success %@", {entry.file.displayName}),
                    Level::success);
        } catch (...) {
            const Failure failure = describe(std::current_exception());
            if (failure.cancellation)
                throwCancelled();
            ++failedAgain;
            run.log(activity("remote.activity.retry.fail %@ %@",
                             {entry.file.displayName, failure.localized}),
                    Level::error);
        }
        run.pause(run.timings().afterRetryEntry);
    }
    if (failedAgain > 0)
        run.log(activity("remote.activity.batch.partial %lld %lld",
                         {number(fileCount - failedAgain), number(failedAgain)}),
                Level::warning);
    else
        run.log(activity("remote.activity.batch.done %lld", {number(fileCount)}), Level::success);
}

// --- Download ---

void collectDownloadFiles(Run& run, const RemoteTransferService::DownloadItem& item,
                          const QString& localFolder, QList<PlannedFile>& output)
{
    // A listing name that could climb out of the destination never reaches the local disk.
    if (!RemoteEntryName::isAcceptable(item.name)) {
        run.noteSkippedUnsafe();
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("Download skipped — unusable name: ") + item.remotePath);
        return;
    }
    const QString localPath = QDir(localFolder).filePath(item.name);
    if (!item.isDirectory) {
        output.append({item.remotePath, localPath, FileNameBytes::displayed(item.name)});
        return;
    }
    // A folder that cannot be made fails each of its files' downloads, each told in the log.
    try {
        FolderCreation::createWithParents(localPath);
    } catch (const PosixError&) {
    }
    const QList<RemoteFileEntry> children = run.await(run.fs().listDirectory(item.remotePath));
    for (const RemoteFileEntry& child : children) {
        run.checkTask();
        collectDownloadFiles(run, {child.path, child.name, child.isDirectory}, localPath, output);
    }
}

void downloadFileSafely(Run& run, const QString& remotePath, const QString& target, bool replacing)
{
    if (!replacing) {
        run.await(run.fs().downloadFile(remotePath, QUrl::fromLocalFile(target)));
        return;
    }
    const QString temporary =
        QFileInfo(target).dir().filePath(QLatin1Char('.') + upperUuid() + QStringLiteral(".tptmp"));
    try {
        run.await(run.fs().downloadFile(remotePath, QUrl::fromLocalFile(temporary)));
    } catch (...) {
        ::unlink(FileStatus::encoded(temporary).constData());
        throw;
    }
    // rename(2) swaps the new file in at once: the old one is never half overwritten.
    if (std::rename(FileStatus::encoded(temporary).constData(),
                    FileStatus::encoded(target).constData())
        != 0) {
        const PosixError error = PosixError::fromErrno();
        ::unlink(FileStatus::encoded(temporary).constData());
        throw error;
    }
}

void runDownload(Run& run, const QList<RemoteTransferService::DownloadItem>& items,
                 const QUrl& destination)
{
    if (items.isEmpty())
        return;
    QList<PlannedFile> files;
    for (const auto& item : items) {
        run.checkTask();
        collectDownloadFiles(run, item, FileNameBytes::localPath(destination), files);
    }
    reportSkippedUnsafe(run);
    const qsizetype count = files.size();
    if (!beginBatch(run, count, "remote.activity.queue.download %lld"))
        return;

    QList<FailedFile> failed;
    std::optional<Policy> storedPolicy;
    int consecutiveFailures = 0;
    for (qsizetype i = 0; i < count; ++i) {
        PlannedFile file = files[i];
        checkpoint(run, i);

        bool replacing = false;
        if (FileStatus::exists(file.target)) {
            const std::optional<bool> answer = resolveExisting(
                run, file, RemoteTransferService::Direction::download, storedPolicy, [&file] {
                    return FileTransferService::uniqueDestination(
                               QUrl::fromLocalFile(QFileInfo(file.target).path()),
                               QFileInfo(file.target).fileName())
                        .toLocalFile();
                });
            if (!answer)
                continue;
            replacing = *answer;
        }
        run.together({run.showStep(file.displayName),
                      run.logStep(activity("remote.activity.download.start %lld %lld %@",
                                           {number(i + 1), number(count), file.displayName}),
                                  Level::transfer)});
        try {
            run.withExponentialRetry(
                [&] { downloadFileSafely(run, file.source, file.target, replacing); });
        } catch (...) {
            const Failure failure = describe(std::current_exception());
            if (failure.cancellation)
                throwCancelled();
            failed.append({file, replacing});
            run.together({run.logStep(activity("remote.activity.transfer.fail %@ %@",
                                               {file.displayName, failure.localized}),
                                      Level::error),
                          run.countStep(file.displayName)});
            if (++consecutiveFailures >= kBreakerFailures) {
                abandonRest(run, files, i, failed,
                            activity("remote.activity.circuit_breaker %lld",
                                     {number(consecutiveFailures)}));
                break;
            }
            continue;
        }
        run.pause(run.timings().afterFile);
        run.together({run.countStep(file.displayName),
                      run.logStep(activity("remote.activity.download.done %@", {file.displayName}),
                                  Level::success)});
        consecutiveFailures = 0;
    }
    retryAndSummarise(run, failed, count, [&](const FailedFile& entry) {
        downloadFileSafely(run, entry.file.source, entry.file.target, entry.replacing);
    });
}

// --- Upload ---

void collectUploadFiles(Run& run, const QString& localPath, bool isDirectory,
                        const QString& remoteFolder, QSet<QString>& foldersOnPath,
                        QList<PlannedFile>& output)
{
    // A folder URL may end in "/": its name is still the last component, never empty, so the
    // folder arrives as itself instead of spilling its contents into `remoteFolder`.
    const QString name = QFileInfo(QDir::cleanPath(localPath)).fileName();
    if (name.isEmpty()) {
        run.noteSkippedUnsafe();
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("Upload skipped — no name: ") + localPath);
        return;
    }
    const QString remotePath = RemoteTransferService::joinRemote(remoteFolder, name);
    if (!isDirectory) {
        output.append({localPath, remotePath, FileNameBytes::displayed(name)});
        return;
    }
    // A symbolic link back to a folder being expanded would recurse without end.
    const QString canonical = FileStatus::canonical(localPath);
    if (foldersOnPath.contains(canonical))
        return;

    const auto exists = [&] {
        try {
            return run.await(run.fs().entryExists(remotePath));
        } catch (const FileTransferError& error) {
            if (error.errorCase() == FileTransferError::Case::cancelled)
                throw;
            return false;
        } catch (...) {
            return false;
        }
    };
    if (!exists()) {
        try {
            run.await(run.fs().createDirectory(remotePath));
        } catch (...) {
            const Failure failure = describe(std::current_exception());
            if (failure.cancellation)
                throwCancelled();
            if (!exists()) {
                run.log(activity("remote.activity.mkdir.fail %@ %@",
                                 {FileNameBytes::displayed(remotePath), failure.localized}),
                        Level::error);
                AppLog::error(LogCategory::remoteConnection,
                              QStringLiteral("Upload subtree skipped — mkdir failed: ") + remotePath
                                  + QStringLiteral(" — ") + failure.localized);
                return;
            }
        }
    }
    foldersOnPath.insert(canonical);
    // Children by their bytes, hidden ones too, in the order the folder holds them; a folder that
    // cannot be read counts as empty.
    QList<QByteArray> children;
    try {
        children = DirectoryEntries::names(FileStatus::encoded(localPath));
    } catch (const PosixError&) {
    }
    for (const QByteArray& child : children) {
        run.checkTask();
        const QString childPath = QDir(localPath).filePath(FileNameBytes::toText(child));
        const std::optional<struct stat> status = FileStatus::followed(childPath);
        collectUploadFiles(run, childPath, status && S_ISDIR(status->st_mode), remotePath,
                           foldersOnPath, output);
    }
    foldersOnPath.remove(canonical);
}

QString remoteFolderOf(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : target.left(slash);
}

// Removes temporaries that earlier uploads left on the server (a killed app, a lost connection,
// a failed removal), as far as the connection allows now; the ones it cannot reach stay noted
// for the next upload or connection.
void removeLeftovers(Run& run, const QString& serverKey, const QStringList& paths)
{
    for (const QString& path : paths) {
        try {
            if (run.await(run.fs().entryExists(path)))
                run.await(run.fs().deleteFile(path));
            RemoteUploadJournal::forget(serverKey, path);
            AppLog::notice(LogCategory::remoteConnection,
                           QStringLiteral("Removed an interrupted upload's temporary: ") + path);
        } catch (...) {
            if (describe(std::current_exception()).cancellation)
                throwCancelled();
        }
    }
}

// A temporary of a failed upload goes now when the connection allows; otherwise the next upload
// into its folder removes it.
void dropTemporary(Run& run, RemoteUploadTemporaries& temporaries, const QString& temporary)
{
    if (run.taskCancelled()) {
        run.fs().deleteFile(temporary); // queued behind the cancelled upload; not waited for
        temporaries.kept(temporary);
        return;
    }
    try {
        run.await(run.fs().deleteFile(temporary));
        temporaries.gone(temporary);
    } catch (...) {
        temporaries.kept(temporary);
    }
}

// Decides for a complete upload whose target exists though no replacement was agreed (another
// client made it while the upload ran): nothing to drop the upload (a skip, logged and counted),
// else whether to replace at `target`, which keep-both moves to a free name.
using TakenTarget = std::function<std::optional<bool>(QString& target)>;

// Every upload goes to a hidden temporary beside its target and takes the target's name only
// once complete and of the local file's size, so that no cut upload ever passes for the file.
// Without a replacement agreed, the target is looked at again just before the rename: servers
// that rename with rename(2) would replace a file that appeared meanwhile. `whenTaken` decides
// then (it may move `target` and set `replacing`); without it the file fails with
// RemoteFileSystemError::targetExists. False when the upload was dropped by that decision.
bool uploadOne(Run& run, RemoteUploadTemporaries& temporaries, const QString& serverKey,
               const QString& localPath, QString& target, bool& replacing,
               const TakenTarget& whenTaken)
{
    const QUrl local = QUrl::fromLocalFile(localPath);
    if (run.fs().uploadsAreAtomic()) {
        // The object appears whole at the end of its one request, which fails instead of
        // replacing when no replacement was agreed and another client's object took the name.
        const auto put = [&] {
            run.await(replacing ? run.fs().uploadFile(local, target)
                                : run.fs().uploadNewFile(local, target));
        };
        try {
            put();
            return true;
        } catch (const RemoteFileSystemError& error) {
            if (error.errorCase() != RemoteFileSystemError::Case::targetExists || !whenTaken)
                throw;
        }
        const std::optional<bool> answer = whenTaken(target);
        if (!answer)
            return false;
        replacing = *answer;
        put();
        return true;
    }
    const QString temporary = temporaries.take(target);
    try {
        try {
            run.await(run.fs().uploadFile(local, temporary));
        } catch (const std::exception& error) {
            if (RemoteTransferService::isCreationRefused(error))
                throw NewFilesRefused(remoteFolderOf(target));
            throw;
        }
        const std::optional<struct stat> status = FileStatus::followed(localPath);
        const std::optional<qint64> stored = run.await(run.fs().fileSize(temporary));
        if (stored && status && *stored != status->st_size)
            throw RemoteFileSystemError::other(
                QStringLiteral("upload incomplete: the server holds %1 of %2 bytes")
                    .arg(*stored)
                    .arg(status->st_size));
        if (!replacing && run.await(run.fs().entryExists(target))) {
            if (!whenTaken)
                throw RemoteFileSystemError::targetExists(target);
            const std::optional<bool> answer = whenTaken(target);
            if (!answer) {
                dropTemporary(run, temporaries, temporary);
                return false;
            }
            replacing = *answer;
        }
        run.await(replacing ? run.fs().renameReplacing(temporary, target)
                            : run.fs().rename(temporary, target));
    } catch (...) {
        dropTemporary(run, temporaries, temporary);
        throw;
    }
    temporaries.gone(temporary);
    // The connection works now: what earlier attempts, or a killed app, left here goes too.
    if (const QString folder = remoteFolderOf(target); temporaries.sweepDue(folder))
        removeLeftovers(run, serverKey, RemoteUploadJournal::leftovers(serverKey, folder));
    return true;
}

// Writes over the existing file itself, for a folder that refuses the temporary: a cut transfer
// leaves the file incomplete, which the user accepted.
void uploadInPlace(Run& run, const QString& localPath, const QString& target)
{
    run.await(run.fs().uploadFile(QUrl::fromLocalFile(localPath), target));
    const std::optional<struct stat> status = FileStatus::followed(localPath);
    const std::optional<qint64> stored = run.await(run.fs().fileSize(target));
    if (stored && status && *stored != status->st_size)
        throw RemoteFileSystemError::other(
            QStringLiteral("upload incomplete: the server holds %1 of %2 bytes")
                .arg(*stored)
                .arg(status->st_size));
}

// Whether to write `file` in place in a folder that refuses new files: asked once, or for the
// rest of the run when the answer says so (kept in `stored`).
bool allowsWritingInPlace(Run& run, const PlannedFile& file, std::optional<Policy>& stored)
{
    Policy policy;
    if (stored) {
        policy = *stored;
    } else {
        const FileTransferResolution answer =
            run.askConflict({file.target, RemoteTransferService::Direction::upload,
                             RemoteTransferService::ConflictReason::newFilesRefused});
        policy = answer.policy;
        if (answer.applyToAll)
            stored = policy;
    }
    return policy == Policy::replace;
}

void runUpload(Run& run, const QList<RemoteTransferService::UploadItem>& items,
               const QString& remoteDirectory, const QString& serverKey)
{
    if (items.isEmpty())
        return;
    QList<PlannedFile> files;
    for (const auto& item : items) {
        run.checkTask();
        QSet<QString> foldersOnPath;
        collectUploadFiles(run, FileNameBytes::localPath(item.localURL), item.isDirectory,
                           remoteDirectory, foldersOnPath, files);
    }
    reportSkippedUnsafe(run);
    const qsizetype count = files.size();
    if (!beginBatch(run, count, "remote.activity.queue.upload %lld"))
        return;

    QList<FailedFile> failed;
    std::optional<Policy> storedPolicy;
    std::optional<Policy> storedInPlace;
    int consecutiveFailures = 0;
    int dataChannelFailures = 0;
    RemoteUploadTemporaries temporaries(serverKey);
    const bool viaTemporaries = !run.fs().uploadsAreAtomic();
    for (qsizetype i = 0; i < count; ++i) {
        PlannedFile file = files[i];
        checkpoint(run, i);
        if (viaTemporaries && i % kTemporariesNotedAhead == 0) {
            QStringList targets;
            for (qsizetype next = i; next < std::min(count, i + kTemporariesNotedAhead); ++next)
                targets.append(files[next].target);
            temporaries.reserve(targets);
        }

        bool exists = false;
        try {
            exists = run.await(run.fs().entryExists(file.target));
        } catch (...) {
            if (describe(std::current_exception()).cancellation)
                throwCancelled();
        }
        // The question of a target that exists, before the upload or (made meanwhile) after it.
        const auto askAbout = [&](QString& target) {
            PlannedFile existing{file.source, target, file.displayName};
            const std::optional<bool> answer = resolveExisting(
                run, existing, RemoteTransferService::Direction::upload, storedPolicy, [&] {
                    return RemoteTransferService::uniqueRemoteDestination(
                        remoteParent(existing.target), remoteLastComponent(existing.target),
                        run.fs(),
                        [&run] { return run.taskCancelled() || run.progressCancelled(); });
                });
            target = existing.target;
            return answer;
        };
        bool replacing = false;
        if (exists) {
            const std::optional<bool> answer = askAbout(file.target);
            if (!answer)
                continue;
            replacing = *answer;
        }
        run.together({run.showStep(file.displayName),
                      run.logStep(activity("remote.activity.upload.start %lld %lld %@",
                                           {number(i + 1), number(count), file.displayName}),
                                  Level::transfer)});
        std::exception_ptr error;
        bool inPlace = false;
        bool placed = true;
        try {
            run.withExponentialRetry([&] {
                placed = uploadOne(run, temporaries, serverKey, file.source, file.target, replacing,
                                   askAbout);
            });
        } catch (...) {
            error = std::current_exception();
        }
        if (!error && !placed)
            continue;
        if (error && replacing && isNewFilesRefused(error)) {
            if (!allowsWritingInPlace(run, file, storedInPlace)) {
                run.together({run.logStep(activity("remote.activity.skip %@", {file.displayName}),
                                          Level::warning),
                              run.countStep(file.displayName)});
                continue;
            }
            inPlace = true;
            run.log(activity("remote.activity.upload.in_place %@", {file.displayName}),
                    Level::warning);
            error = nullptr;
            try {
                run.withExponentialRetry([&] { uploadInPlace(run, file.source, file.target); });
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (error) {
            const Failure failure = describe(error);
            if (failure.cancellation)
                throwCancelled();
            failed.append({file, replacing, inPlace});
            run.together({run.logStep(activity("remote.activity.transfer.fail %@ %@",
                                               {file.displayName, failure.localized}),
                                      Level::error),
                          run.countStep(file.displayName)});

            ++consecutiveFailures;
            dataChannelFailures = failure.dataChannel ? dataChannelFailures + 1 : 0;
            const bool dataChannelTripped = dataChannelFailures >= kDataChannelBreakerFailures;
            if (dataChannelTripped || consecutiveFailures >= kBreakerFailures) {
                abandonRest(run, files, i, failed,
                            dataChannelTripped
                                ? activity("remote.activity.circuit_breaker.data_channel %lld",
                                           {number(kDataChannelBreakerFailures)})
                                : activity("remote.activity.circuit_breaker %lld",
                                           {number(consecutiveFailures)}));
                break;
            }
            continue;
        }
        run.pause(run.timings().afterFile);
        run.together({run.countStep(file.displayName),
                      run.logStep(activity("remote.activity.upload.done %@", {file.displayName}),
                                  Level::success)});
        consecutiveFailures = 0;
        dataChannelFailures = 0;
    }
    retryAndSummarise(run, failed, count, [&](const FailedFile& entry) {
        if (entry.inPlace) {
            uploadInPlace(run, entry.file.source, entry.file.target);
            return;
        }
        // The retry pass asks nothing: a target made meanwhile fails the file and stays.
        QString target = entry.file.target;
        bool replacing = entry.replacing;
        uploadOne(run, temporaries, serverKey, entry.file.source, target, replacing, {});
    });
}

} // namespace

RemoteTransferService::RemoteTransferService()
    : RemoteTransferService(Timings())
{
}

RemoteTransferService::RemoteTransferService(Timings timings, QString serverKey)
    : m_timings(timings)
    , m_serverKey(std::move(serverKey))
    , m_taskCancellation(std::make_shared<TransferCancellation>())
{
}

void RemoteTransferService::cancelRunningTasks()
{
    m_taskCancellation->setFlag(true);
}

QFuture<void> RemoteTransferService::executeDownload(std::shared_ptr<RemoteFileSystem> fs,
                                                     QList<DownloadItem> items, QUrl destination,
                                                     QPointer<FileTransferProgress> progress,
                                                     ConflictHandler onConflict, LogHandler onLog)
{
    return QtConcurrent::run(BlockingWorkPool::instance(),
                             [=, timings = m_timings, task = m_taskCancellation] {
                                 Run run(fs, progress, onConflict, onLog, timings, task);
                                 runDownload(run, items, destination);
                             });
}

QFuture<void> RemoteTransferService::executeUpload(std::shared_ptr<RemoteFileSystem> fs,
                                                   QList<UploadItem> items, QString remoteDirectory,
                                                   QPointer<FileTransferProgress> progress,
                                                   ConflictHandler onConflict, LogHandler onLog)
{
    return QtConcurrent::run(BlockingWorkPool::instance(),
                             [=, timings = m_timings, task = m_taskCancellation,
                              serverKey = m_serverKey] {
                                 Run run(fs, progress, onConflict, onLog, timings, task);
                                 runUpload(run, items, remoteDirectory, serverKey);
                             });
}

QFuture<void> RemoteTransferService::removeInterruptedUploads(std::shared_ptr<RemoteFileSystem> fs)
{
    return QtConcurrent::run(
        BlockingWorkPool::instance(),
        [=, timings = m_timings, task = m_taskCancellation, serverKey = m_serverKey] {
            if (serverKey.isEmpty())
                return;
            Run run(fs, {}, {}, {}, timings, task);
            removeLeftovers(run, serverKey, RemoteUploadJournal::leftovers(serverKey));
            RemoteUploadJournal::removeUnclaimedLocks();
        });
}

QString RemoteTransferService::descriptionText(const std::exception& error)
{
    if (const auto* remote = dynamic_cast<const RemoteFileSystemError*>(&error))
        return (remote->logDescription() + QLatin1Char(' ') + remote->description()).toLower();
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return appError->description().toLower();
    return QString::fromUtf8(error.what()).toLower();
}

QString RemoteTransferService::localizedDescription(const std::exception& error)
{
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return appError->description();
    return QString::fromUtf8(error.what());
}

bool RemoteTransferService::isPermanentError(const std::exception& error)
{
    if (const auto* remote = dynamic_cast<const RemoteFileSystemError*>(&error);
        remote && remote->errorCase() == RemoteFileSystemError::Case::targetExists)
        return true;
    const QString text = descriptionText(error);
    for (const char* marker :
         {"permission denied", "no such file", "[code=2]", "[code=3]", "[code=8]"}) {
        if (text.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

bool RemoteTransferService::isCreationRefused(const std::exception& error)
{
    if (!dynamic_cast<const RemoteFileSystemError*>(&error))
        return false;
    const QString text = descriptionText(error);
    for (const char* marker : {"permission denied", "[code=3]", "could not create file",
                               "can't open that file", "cannot create", "access denied"}) {
        if (text.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

bool RemoteTransferService::isDataChannelFailure(const std::exception& error)
{
    if (const auto* remote = dynamic_cast<const RemoteFileSystemError*>(&error);
        remote && remote->errorCase() == RemoteFileSystemError::Case::dataChannelFailure)
        return true;
    const QString text = descriptionText(error);
    return text.contains(QLatin1String("datachannelfailure"))
           || text.contains(QStringLiteral("data connection"));
}

QString RemoteTransferService::joinRemote(const QString& directory, const QString& name)
{
    if (directory.isEmpty())
        return name;
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

QString RemoteTransferService::uniqueRemoteDestination(const QString& directory,
                                                       const QString& name, RemoteFileSystem& fs,
                                                       const std::function<bool()>& cancelled)
{
    const auto stopIfCancelled = [&] {
        if (cancelled && cancelled())
            throw FileTransferError::cancelled();
    };
    QString stem = name;
    QString extension;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1) {
        stem = name.left(dot);
        extension = name.mid(dot + 1);
    }
    QString candidatePath;
    for (int n = 2; n <= 999; ++n) {
        QString candidate = stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!extension.isEmpty())
            candidate += QLatin1Char('.') + extension;
        candidatePath = joinRemote(directory, candidate);
        stopIfCancelled();
        QFuture<bool> exists = fs.entryExists(candidatePath);
        // A slow server answers each question late: the user's cancel is honoured meanwhile.
        if (!FutureWait::until(QFuture<void>(exists), cancelled, 20ms)) {
            exists.cancel();
            throw FileTransferError::cancelled();
        }
        try {
            if (exists.isCanceled() || !exists.result())
                return candidatePath;
        } catch (...) {
            return candidatePath;
        }
    }
    // Every numbered name is taken: a unique name still keeps the existing entries intact.
    QString candidate = stem + QStringLiteral(" (") + upperUuid() + QLatin1Char(')');
    if (!extension.isEmpty())
        candidate += QLatin1Char('.') + extension;
    return joinRemote(directory, candidate);
}
