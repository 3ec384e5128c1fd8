#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Infrastructure/FileSystem/TrashListing.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString homeTrash()
{
    return FreedesktopTrash().homeTrashPath();
}

} // namespace

bool FileListViewModel::showsTrash() const
{
    return TrashItemInfo::isTrashItemsFolder(m_currentURL.toLocalFile(), homeTrash());
}

bool FileListViewModel::isInTrash() const
{
    return TrashItemInfo::isInsideTrashItems(m_currentURL.toLocalFile(), homeTrash());
}

bool FileListViewModel::isInsideTrash(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return false;
    const QString home = homeTrash();
    for (const QUrl& url : urls) {
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (!TrashItemInfo::isTrashItemsFolder(QFileInfo(path).absolutePath(), home))
            return false;
    }
    return true;
}

QFuture<void> FileListViewModel::putBack(const QList<QUrl>& urls)
{
    const QString home = homeTrash();
    return MainThread::relay(
               QtConcurrent::run(
                   BlockingWorkPool::instance(),
                   [urls, home] {
                       QStringList failures;
                       for (const QUrl& url : urls) {
                           const QString trashed = url.toLocalFile();
                           const std::optional<QString> original =
                               TrashItemInfo::originalPath(trashed, home);
                           if (!original) {
                               failures.append(
                                   L10n::format(QStringLiteral("trash.put_back.no_origin %@"),
                                                {FileNameBytes::displayed(url.fileName())}));
                               continue;
                           }
                           // Never over an item that took the old place meanwhile.
                           const QFileInfo place(*original);
                           if (FileStatus::exists(*original)) {
                               failures.append(
                                   L10n::format(QStringLiteral("trash.put_back.occupied %@ %@"),
                                                {FileNameBytes::displayed(place.fileName()),
                                                 FileNameBytes::displayed(place.absolutePath())}));
                               continue;
                           }
                           // A folder on the way that went meanwhile is made again, by its
                           // bytes; the restore then says what went wrong, if anything did.
                           FileStatus::makeFolders(place.absolutePath());
                           try {
                               FreedesktopTrash().restore(trashed, *original);
                           } catch (...) {
                               failures.append(
                                   FileNameBytes::displayed(url.fileName()) + QStringLiteral(": ")
                                   + FileCommandFailure::describe(std::current_exception()));
                           }
                       }
                       return failures;
                   }))
        .then(this,
              [this](const QStringList& failures) {
                  if (!failures.isEmpty()) {
                      const QString text = failures.join(u'\n');
                      AppLog::error(LogCategory::transfer,
                                    QStringLiteral("putBack failed: ") + text);
                      setErrorMessage(text);
                  }
                  return reload();
              })
        .unwrap();
}

QFuture<void> FileListViewModel::emptyTrash()
{
    if (!showsTrash())
        return QtFuture::makeReadyFuture();
    const QString folder = m_currentURL.toLocalFile();
    // The home Trash's folder shows every Trash of the user, and empties them all.
    return MainThread::relay(QtConcurrent::run(BlockingWorkPool::instance(),
                                               [folder] {
                                                   return TrashListing::empty(
                                                       FreedesktopTrash(), folder,
                                                       TrashListing::volumes());
                                               }))
        .then(this,
              [this](const QStringList& failed) {
                  if (!failed.isEmpty()) {
                      const QString text = TrashListing::emptyFailure(failed);
                      AppLog::error(LogCategory::transfer,
                                    QStringLiteral("emptyTrash failed: ") + text);
                      setErrorMessage(text);
                  }
                  return reload();
              })
        .unwrap();
}
