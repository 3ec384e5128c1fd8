#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Domain/Models/FileItemUrlSet.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Infrastructure/CloudFolders/CloudItemService.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

// A requested download is watched for at most this many checks (about four minutes at 0.4 s);
// it goes on unwatched after that, and a later reload shows it.
constexpr int kMaximumCloudPollPasses = 600;

} // namespace

QFuture<void> FileListViewModel::downloadCloudItem(const FileItem& item)
{
    const QUrl url = item.url();
    // The service's requests block on the file system: they run on the pool.
    return MainThread::relay(
               QtConcurrent::run(BlockingWorkPool::instance(),
                                 [url] { CloudItemService::shared()->startDownload(url); }))
        .then(this, [this, url](QFuture<void> requested) {
            if (const std::exception_ptr failure = FutureFailure::of(requested)) {
                const QString description = FileCommandFailure::describe(failure);
                AppLog::error(LogCategory::transfer,
                              QStringLiteral("downloadCloudItem failed: ") + description);
                setErrorMessage(description);
                return;
            }
            m_cloudDownloading.insert(url);
            // A running loop picks the new download up by itself.
            if (m_cloudDownloadPoll)
                return;
            auto loop = std::make_shared<QPromise<void>>();
            loop->start();
            m_cloudDownloadPoll = loop->future();
            QTimer::singleShot(m_cloudPollInterval, this,
                               [this, loop] { runCloudDownloadPoll(0, loop); });
        });
}

QFuture<void> FileListViewModel::evictCloudItem(const FileItem& item)
{
    const QUrl url = item.url();
    return MainThread::relay(QtConcurrent::run(BlockingWorkPool::instance(),
                                               [url] { CloudItemService::shared()->evict(url); }))
        .then(this,
              [this](QFuture<void> evicted) {
                  if (const std::exception_ptr failure = FutureFailure::of(evicted)) {
                      const QString description = FileCommandFailure::describe(failure);
                      AppLog::error(LogCategory::transfer,
                                    QStringLiteral("evictCloudItem failed: ") + description);
                      setErrorMessage(description);
                      return QtFuture::makeReadyFuture();
                  }
                  return reload();
              })
        .unwrap();
}

// One check of the watched downloads. The timers and continuations are bound to the model, so
// a model that goes away ends its loop.
void FileListViewModel::runCloudDownloadPoll(int pass, const std::shared_ptr<QPromise<void>>& loop)
{
    const auto end = [this, loop] {
        m_cloudDownloadPoll.reset();
        loop->finish();
    };
    if (m_cloudDownloading.isEmpty()) {
        end();
        return;
    }
    const QSet<QUrl> watched = m_cloudDownloading;
    MainThread::relay(QtConcurrent::run(BlockingWorkPool::instance(), [watched] {
        return CloudItemService::shared()->resolveStatuses(watched);
    })).then(this, [this, pass, loop, end, watched](QFuture<CloudStatusCheck> checked) {
        // A check that fails as a whole counts every item as unreadable.
        CloudStatusCheck check;
        if (FutureFailure::of(checked))
            check.gone = watched;
        else
            check = checked.result();
        applyCloudDownloadResults(check.completed, check.gone);

        const auto next = [this, pass, loop, end] {
            if (m_cloudDownloading.isEmpty() || pass + 1 >= kMaximumCloudPollPasses) {
                end();
                return;
            }
            QTimer::singleShot(m_cloudPollInterval, this,
                               [this, pass, loop] { runCloudDownloadPoll(pass + 1, loop); });
        };
        if (check.completed.isEmpty())
            next();
        else
            reload().then(this, next);
    });
}

void FileListViewModel::applyCloudDownloadResults(const QSet<QUrl>& completed,
                                                  const QSet<QUrl>& gone)
{
    m_cloudDownloading.subtract(completed);
    m_cloudDownloading.subtract(gone);
    // Downloads of items no longer listed (the tab moved on) are forgotten.
    const FileItemUrlSet downloading(m_cloudDownloading);
    QSet<QUrl> listed;
    for (const FileItem& item : std::as_const(m_items)) {
        if (downloading.contains(item))
            listed.insert(item.url());
    }
    m_cloudDownloading = listed;
}
