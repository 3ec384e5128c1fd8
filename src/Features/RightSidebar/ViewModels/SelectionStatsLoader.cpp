#include "Features/RightSidebar/ViewModels/SelectionStatsLoader.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

#include <unistd.h>

namespace {

// A folder whose entries cannot be listed would be measured as 0 bytes; it is left out and
// counted apart instead.
bool canList(const QUrl& folder)
{
    return ::access(FileNameBytes::fromText(folder.toLocalFile()).constData(), R_OK | X_OK) == 0;
}

} // namespace

SelectionStatsLoader::SelectionStatsLoader(DirectorySizeService& service, QObject* parent,
                                           FolderCheck canListFolder)
    : QObject(parent)
    , m_service(service)
    , m_canList(canListFolder ? std::move(canListFolder) : FolderCheck(&canList))
{
}

SelectionStatsLoader::~SelectionStatsLoader()
{
    cancelTask();
}

void SelectionStatsLoader::load(const QList<FileItem>& items)
{
    if (!items.isEmpty() && isCurrent(items))
        return;
    m_currentItems = items;
    m_currentKey.reset();
    cancelTask();
    if (items.size() < 2) {
        setStats(std::nullopt);
        return;
    }
    SelectionStats stats;
    stats.itemCount = int(items.size());
    QList<QUrl> folders;
    for (const FileItem& item : items) {
        if (!item.isDirectory) {
            ++stats.fileCount;
            stats.totalBytes += item.size.value_or(0);
        } else {
            ++stats.folderCount;
            folders.append(item.url());
        }
    }
    stats.isComputingFolders = !folders.isEmpty();
    setStats(stats);
    if (folders.isEmpty())
        return;
    // Whether the folders can be read is asked off the main thread too: a folder on a mount
    // that stopped answering would otherwise hold the whole window.
    const quint64 generation = ++m_generation;
    m_isChecking = true;
    BlockingWorkPool::run([folders, check = m_canList] {
        QList<QUrl> listable;
        for (const QUrl& folder : folders) {
            if (check(folder))
                listable.append(folder);
        }
        return listable;
    }).then(MainThread::continuationContext(),
            [self = QPointer<SelectionStatsLoader>(this), generation,
             stats](const QList<QUrl>& listable) mutable {
                if (!self || generation != self->m_generation)
                    return;
                self->m_isChecking = false;
                stats.unreadableFolderCount = stats.folderCount - int(listable.size());
                stats.isComputingFolders = !listable.isEmpty();
                self->setStats(stats);
                if (!listable.isEmpty())
                    self->measure(listable, stats);
            });
}

void SelectionStatsLoader::measure(const QList<QUrl>& folders, const SelectionStats& stats)
{
    // Every other selection loaded since moves the generation on.
    const quint64 generation = m_generation;
    m_task = m_service.totalSize(folders);
    m_task.then(this, [this, generation, stats](QFuture<qint64> measured) {
        if (generation != m_generation || measured.isCanceled()
            || measured.resultCount() == 0)
            return;
        SelectionStats measuredStats = stats;
        measuredStats.totalBytes += measured.result();
        measuredStats.isComputingFolders = false;
        setStats(measuredStats);
    });
}

bool SelectionStatsLoader::isCurrent(const QList<FileItem>& items)
{
    if (items.size() != m_currentItems.size())
        return false;
    if (items.constData() == m_currentItems.constData())
        return true;
    if (!m_currentKey) {
        QSet<QUrl> urls;
        urls.reserve(m_currentItems.size());
        for (const FileItem& item : std::as_const(m_currentItems))
            urls.insert(item.url());
        m_currentKey.emplace(urls);
    }
    return std::all_of(items.cbegin(), items.cend(),
                       [this](const FileItem& item) { return m_currentKey->contains(item); });
}

void SelectionStatsLoader::cancelTask()
{
    ++m_generation;
    m_isChecking = false;
    if (m_task.isValid() && !m_task.isFinished())
        m_task.cancel();
    m_task = {};
}

void SelectionStatsLoader::setStats(const std::optional<SelectionStats>& stats)
{
    if (m_stats == stats)
        return;
    m_stats = stats;
    emit statsChanged();
}
