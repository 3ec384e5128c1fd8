#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/CloudFolders/CloudItemService.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// What an item stands for once an alias (a symbolic link here) is followed, and what opens it.
struct OpenTarget {
    QUrl url;
    bool isDirectory = false;
    bool isApplication = false;
    LauncherFile::Summary launcher;
    // The application that opens a document; none when no application does.
    std::optional<ApplicationRecord> application;
};

bool isZipArchive(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).suffix().toLower() == QLatin1String("zip");
}

// Reads the disk and the desktop's registry: blocking-work pool only.
OpenTarget resolveOpenTarget(const FileItem& item)
{
    OpenTarget target{item.url(),
                      item.isDirectory,
                      LauncherFile::isLauncher(item.url().toLocalFile()),
                      {},
                      std::nullopt};
    // By the name's bytes: QFileInfo would look for another name when it is not text.
    const QString path = item.url().toLocalFile();
    const std::optional<struct stat> own = FileStatus::of(path);
    // An unresolvable alias is opened as what was listed: the link file itself.
    const QString resolved = own && S_ISLNK(own->st_mode) ? FileStatus::canonical(path) : QString();
    if (!resolved.isEmpty()) {
        const std::optional<struct stat> followed = FileStatus::followed(resolved);
        target.url = QUrl::fromLocalFile(resolved);
        target.isDirectory = followed && S_ISDIR(followed->st_mode);
        target.isApplication = LauncherFile::isLauncher(resolved);
    }
    if (target.isApplication) {
        target.launcher = LauncherFile::summary(target.url.toLocalFile());
    } else if (!target.isDirectory && !isZipArchive(target.url)) {
        const QList<ApplicationRecord> applications =
            ApplicationCatalog::shared().applicationsFor(target.url);
        if (!applications.isEmpty() && applications.first().isDefault)
            target.application = applications.first();
    }
    return target;
}

} // namespace

void FileListViewModel::open(const FileItem& item, NavigationCoordinator& coordinator,
                             PanelID panelID)
{
    if (item.isCloudOnly()) {
        // Only the download starts; the item opens when the user opens it again.
        const QUrl url = item.url();
        MainThread::relay(QtConcurrent::run(BlockingWorkPool::instance(), [url] {
            CloudItemService::shared()->startDownload(url);
        })).then(this, [this](QFuture<void> requested) {
            if (const std::exception_ptr failure = FutureFailure::of(requested)) {
                const QString description = FileCommandFailure::describe(failure);
                AppLog::error(LogCategory::transfer,
                              QStringLiteral("Cloud download on open failed: ") + description);
                setErrorMessage(description);
            }
        });
        return;
    }

    const QString notAnswering =
        L10n::format(QStringLiteral("filelist.open.not_answering %@"), {item.displayName()});
    // Each open of an item on a mount known to be silent would otherwise wait its own bound.
    if (PathProbe::isNotAnswering(item.url().toLocalFile())) {
        setErrorMessage(notAnswering);
        return;
    }
    // The answer and the end of the patience both come on the main thread; the first one wins.
    auto settled = std::make_shared<bool>(false);
    QTimer::singleShot(PathProbe::kPatience, this, [this, settled, notAnswering, item] {
        if (std::exchange(*settled, true))
            return;
        AppLog::notice(LogCategory::fileList,
                       QStringLiteral("Open gave up: no answer from the disk of ")
                           + item.url().toLocalFile());
        setErrorMessage(notAnswering);
    });
    QPointer<NavigationCoordinator> navigation = &coordinator;
    MainThread::relay(BlockingWorkPool::run([item] {
        return resolveOpenTarget(item);
    })).then(this, [this, settled, navigation, panelID](const OpenTarget& target) {
        if (std::exchange(*settled, true))
            return;
        // A launcher runs a program: the user confirms first, as on other Linux desktops.
        if (target.isApplication) {
            setPendingLaunch(PendingLaunch{target.url, target.launcher});
            return;
        }
        if (target.isDirectory) {
            if (m_search->isActive())
                m_search->close();
            if (navigation)
                navigation->navigate(target.url, panelID);
            return;
        }
        if (isZipArchive(target.url)) {
            unzipInPlace(target.url);
            return;
        }
        if (!target.application) {
            setPendingNoApplication(target.url);
            return;
        }
        // The catalog reports a launch that fails.
        ApplicationCatalog::shared().launch(target.application->id, {target.url});
    });
}

void FileListViewModel::setPendingLaunch(const std::optional<PendingLaunch>& launch)
{
    m_pendingLaunch = launch;
    emit pendingLaunchChanged();
}

void FileListViewModel::setPendingNoApplication(const std::optional<QUrl>& file)
{
    m_pendingNoApplication = file;
    emit pendingNoApplicationChanged();
}
