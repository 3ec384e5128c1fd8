#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Infrastructure/iCloud/CloudItemService.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// What an item stands for once an alias (a symbolic link here) is followed.
struct OpenTarget {
    QUrl url;
    bool isDirectory = false;
    bool isApplication = false;
};

OpenTarget resolveOpenTarget(const FileItem& item)
{
    OpenTarget target{item.url, item.isDirectory, item.isApplicationBundle()};
    const QFileInfo info(item.url.toLocalFile());
    if (!info.isSymLink())
        return target;
    // An unresolvable alias is opened as what was listed: the link file itself.
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty())
        return target;
    target.url = QUrl::fromLocalFile(resolved);
    target.isDirectory = QFileInfo(resolved).isDir();
    target.isApplication = FileItemReader::isApplicationBundle(target.url);
    return target;
}

} // namespace

void FileListViewModel::open(const FileItem& item, NavigationCoordinator& coordinator,
                             PanelID panelID)
{
    if (item.isCloudOnly()) {
        // Only the download starts; the item opens when the user opens it again.
        const QUrl url = item.url;
        QtConcurrent::run(BlockingWorkPool::instance(), [url] {
            CloudItemService::shared()->startDownload(url);
        }).then(this, [this](QFuture<void> requested) {
            if (const std::exception_ptr failure = FutureFailure::of(requested)) {
                const QString description = FileCommandFailure::describe(failure);
                AppLog::error(LogCategory::transfer,
                              QStringLiteral("Cloud download on open failed: ") + description);
                setErrorMessage(description);
            }
        });
        return;
    }

    const OpenTarget target = resolveOpenTarget(item);
    // An application bundle is a folder too: it is launched, never entered.
    if (target.isApplication) {
        WorkspaceOpener::open(target.url);
        return;
    }
    if (target.isDirectory) {
        if (m_search->isActive())
            m_search->close();
        coordinator.navigate(target.url, panelID);
        return;
    }
    if (QFileInfo(target.url.toLocalFile()).suffix().toLower() == QLatin1String("zip")) {
        unzipInPlace(target.url);
        return;
    }
    // A file no application takes fails silently, as the desktop leaves it.
    WorkspaceOpener::open(target.url);
}
