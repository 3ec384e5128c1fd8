#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/OpenWith/LauncherFile.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Infrastructure/CloudFolders/CloudItemService.h"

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
    OpenTarget target{item.url(), item.isDirectory,
                      LauncherFile::isLauncher(item.url().toLocalFile())};
    const QFileInfo info(item.url().toLocalFile());
    if (!info.isSymLink())
        return target;
    // An unresolvable alias is opened as what was listed: the link file itself.
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty())
        return target;
    target.url = QUrl::fromLocalFile(resolved);
    target.isDirectory = QFileInfo(resolved).isDir();
    target.isApplication = LauncherFile::isLauncher(resolved);
    return target;
}

} // namespace

void FileListViewModel::open(const FileItem& item, NavigationCoordinator& coordinator,
                             PanelID panelID)
{
    if (item.isCloudOnly()) {
        // Only the download starts; the item opens when the user opens it again.
        const QUrl url = item.url();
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
    // A launcher runs a program: the user confirms first, as on other Linux desktops.
    if (target.isApplication) {
        setPendingLaunch(target.url);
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

void FileListViewModel::setPendingLaunch(const std::optional<QUrl>& launcher)
{
    m_pendingLaunch = launcher;
    emit pendingLaunchChanged();
}
