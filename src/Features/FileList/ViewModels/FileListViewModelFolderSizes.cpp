#include "Domain/Settings/SettingsRegistry.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QFutureWatcher>
#include <QPromise>

namespace {

struct FolderCandidate {
    QUrl url;
    std::optional<QDateTime> modificationDate;
};

// One computation: the folders still to measure, the measurement under way and the promise
// behind `folderSizeTask`, whose cancel stops both.
struct FolderSizeRun {
    QList<FolderCandidate> pending;
    qsizetype next = 0;
    qint64 generation = 0;
    QFuture<qint64> measuring;
    QPromise<void> task;
};

} // namespace

void FileListViewModel::cancelFolderSizes()
{
    if (!m_folderSizeTask)
        return;
    m_folderSizeTask->cancel();
    m_folderSizeTask.reset();
}

void FileListViewModel::recomputeFolderSizesIfEnabled()
{
    cancelFolderSizes();
    if (!UserSetting::flag(Setting::showFolderSizesInList, UserDefaults::standard())
        || m_search->isActive())
        return;

    auto run = std::make_shared<FolderSizeRun>();
    run->generation = m_reloadGeneration;
    // A copy: applying a cached total replaces `m_items`.
    const QList<FileItem> listed = m_items;
    for (const FileItem& item : listed) {
        if (!item.isDirectory)
            continue;
        // Measuring a folder that is not downloaded would fetch it from the cloud.
        if (item.isUbiquitous
            && item.downloadingStatusRaw() == FileItem::downloadingStatusNotDownloaded())
            continue;
        const auto cached = m_folderSizeCache.constFind(item.url());
        if (cached != m_folderSizeCache.cend() && cached->mod == item.modificationDate) {
            applyFolderSize(cached->size, item.url(), run->generation);
            continue;
        }
        run->pending << FolderCandidate{item.url(), item.modificationDate};
    }
    if (run->pending.isEmpty())
        return;

    run->task.start();
    m_folderSizeTask = run->task.future();
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::canceled, this,
            [run = std::weak_ptr<FolderSizeRun>(run)] {
                if (const auto live = run.lock())
                    live->measuring.cancel();
            });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(*m_folderSizeTask);

    const QPointer<FileListViewModel> model(this);
    auto measureNext = std::make_shared<std::function<void()>>();
    *measureNext = [run, model, weakNext = std::weak_ptr<std::function<void()>>(measureNext)] {
        if (run->task.isCanceled() || run->next == run->pending.size() || !model) {
            run->task.finish();
            return;
        }
        const FolderCandidate candidate = run->pending[run->next++];
        // A local handle: the continuation may run at once (a quick tree) and replace the member.
        QFuture<qint64> measuring = DirectorySizeService::shared().totalSize({candidate.url});
        run->measuring = measuring;
        const auto next = weakNext.lock();
        MainThread::relay(measuring).then(
            MainThread::continuationContext(),
            [run, model, candidate, next](QFuture<qint64> measured) {
                if (!model || run->task.isCanceled() || measured.isCanceled()
                    || measured.resultCount() == 0) {
                    run->task.finish();
                    return;
                }
                const qint64 total = measured.result();
                model->m_folderSizeCache.insert(candidate.url,
                                                FolderSize{candidate.modificationDate, total});
                model->applyFolderSize(total, candidate.url, run->generation);
                MainThread::post([next] { (*next)(); });
            });
    };
    // The continuation of each step keeps the stepper alive for the next one.
    auto start = measureNext;
    (*start)();
}

void FileListViewModel::applyFolderSize(qint64 size, const QUrl& folder, qint64 generation)
{
    if (generation != m_reloadGeneration)
        return;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const FileItem& item = m_items[i];
        if (item.url() != folder || !item.isDirectory)
            continue;
        if (item.size == size)
            return;
        QList<FileItem> items = m_items;
        items[i].size = size;
        setItems(items);
        return;
    }
}
