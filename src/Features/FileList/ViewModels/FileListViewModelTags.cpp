#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Domain/Models/FileItemUrlSet.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Features/QuickLook/ViewModels/QuickLookController.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QtConcurrent/QtConcurrentRun>

QFuture<void> FileListViewModel::toggleTag(const FileTag& tag, const QList<QUrl>& urls)
{
    // Attribute reads and writes touch every item: they run on the pool, not the main thread.
    const TagService service = m_tagService;
    return MainThread::relay(QtConcurrent::run(BlockingWorkPool::instance(),
                                               [service, tag, urls] {
                                                   if (service.allHaveTag(tag, urls))
                                                       service.removeTag(tag, urls);
                                                   else
                                                       service.addTag(tag, urls);
                                               }))
        .then(this,
              [this](QFuture<void> written) {
                  if (const std::exception_ptr failure = FutureFailure::of(written)) {
                      const QString description = FileCommandFailure::describe(failure);
                      try {
                          std::rethrow_exception(failure);
                      } catch (const TagService::PartialFailure&) {
                          AppLog::error(LogCategory::general,
                                        QStringLiteral("toggleTag partial failure: ")
                                            + description);
                      } catch (...) {
                          AppLog::error(LogCategory::general,
                                        QStringLiteral("toggleTag failed: ") + description);
                      }
                      setErrorMessage(description);
                  }
                  // Also after a failure, so the dots show what the items really carry.
                  return reload();
              })
        .unwrap();
}

void FileListViewModel::quickLook(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    if (urls.size() == 1) {
        // One item steps through its neighbours: the whole displayed list, starting at it.
        const QList<FileItem>& shown = displayItems();
        const FileItemUrlSet first(urls.first());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (!first.contains(shown.at(i)))
                continue;
            QList<QUrl> all;
            all.reserve(shown.size());
            for (const FileItem& item : shown)
                all.append(item.url());
            QuickLookController::shared().toggle(all, int(i));
            return;
        }
    }
    QuickLookController::shared().toggle(urls, 0);
}

void FileListViewModel::quickLookSelected()
{
    if (m_isColumnSelectionActive) {
        if (m_columnSelectedItem)
            quickLook({m_columnSelectedItem->url()});
        return;
    }
    if (selectionCount() == 0)
        return;
    quickLook(selectedURLs());
}
