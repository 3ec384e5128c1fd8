#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/TransferCenter.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

void FileListViewModel::startMonitoring()
{
    // The watcher calls from its own thread: only hop to the main thread there, and hold the
    // model weakly so that watching never keeps a closed tab's model alive.
    const QPointer<FileListViewModel> model(this);
    m_monitor.start(m_currentURL, [model] {
        MainThread::post([model] {
            if (model)
                model->scheduleDebouncedRefresh();
        });
    });
    // Entries that came or went between the listing and this watch sent no event; the folder's
    // time says whether there were any. The file system's clock runs a little behind the wall
    // clock, hence the margin; at worst a fresh folder is listed once more.
    if (!m_currentURL.isLocalFile() || m_listingStartedMs == 0)
        return;
    const QString path = m_currentURL.toLocalFile();
    const qint64 listedSince = m_listingStartedMs - 1000;
    const int token = m_monitorStartToken;
    MainThread::relay(QtConcurrent::run(BlockingWorkPool::instance(),
                                        [path, listedSince] {
                                            const auto folder = FileStatus::followed(path);
                                            return folder
                                                   && qint64(folder->st_mtim.tv_sec) * 1000
                                                              + folder->st_mtim.tv_nsec / 1000000
                                                          >= listedSince;
                                        }))
        .then(this, [this, token](bool changed) {
            if (changed && token == m_monitorStartToken)
                scheduleDebouncedRefresh();
        });
}

void FileListViewModel::stopMonitoring()
{
    ++m_monitorStartToken;
    m_monitor.stop();
    m_debouncer->cancel();
}

void FileListViewModel::scheduleMonitoringStart()
{
    const int token = ++m_monitorStartToken;
    const QUrl folder = m_currentURL;
    QTimer::singleShot(m_monitorStartDelay, this, [this, token, folder] {
        if (token == m_monitorStartToken && folder == m_currentURL)
            startMonitoring();
    });
}

void FileListViewModel::setRefreshDebounceInterval(std::chrono::milliseconds interval)
{
    const bool pending = m_debouncer->isPending();
    delete m_debouncer;
    m_debouncer = new Debouncer(interval, this);
    if (pending)
        scheduleDebouncedRefresh();
}

void FileListViewModel::scheduleDebouncedRefresh()
{
    // The debouncer is the model's child: a model that goes away drops the pending refresh.
    m_debouncer->call([this] { handleExternalChange(); });
}

void FileListViewModel::handleExternalChange()
{
    // A running job or an open rename field would see its rows change under it: try again after
    // another quiet interval.
    const TransferCenter* center = AppRuntime::transferCenter();
    if ((center && !center->jobs().isEmpty()) || m_renamingItemID) {
        scheduleDebouncedRefresh();
        return;
    }
    // Asked with a bound: a folder on a mount that stopped answering is left as shown.
    switch (PathProbe::kindWithin(m_currentURL.toLocalFile())) {
    case PathProbe::Kind::folder:
    case PathProbe::Kind::file:
        reload();
        break;
    case PathProbe::Kind::missing:
        fallbackToNearestExistingAncestor();
        break;
    case PathProbe::Kind::notAnswering:
        break;
    }
}
