#include "Features/RightSidebar/ViewModels/SelectionStatsLoader.h"

#include "Infrastructure/FileSystem/DirectorySizeService.h"

#include <QFile>

#include <unistd.h>

namespace {

// A folder whose entries cannot be listed would be measured as 0 bytes; it is left out and
// counted apart instead.
bool canList(const QUrl& folder)
{
    return ::access(QFile::encodeName(folder.toLocalFile()).constData(), R_OK | X_OK) == 0;
}

} // namespace

SelectionStatsLoader::SelectionStatsLoader(DirectorySizeService& service, QObject* parent)
    : QObject(parent)
    , m_service(service)
{
}

SelectionStatsLoader::~SelectionStatsLoader()
{
    cancelTask();
}

void SelectionStatsLoader::load(const QList<FileItem>& items)
{
    QSet<QUrl> key;
    for (const FileItem& item : items)
        key.insert(item.url);
    if (!items.isEmpty() && key == m_currentKey)
        return;
    m_currentKey = key;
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
            if (canList(item.url))
                folders.append(item.url);
            else
                ++stats.unreadableFolderCount;
        }
    }
    stats.isComputingFolders = !folders.isEmpty();
    setStats(stats);
    if (folders.isEmpty())
        return;
    const quint64 generation = ++m_generation;
    m_task = m_service.totalSize(folders);
    m_task.then(this, [this, generation, key, stats](QFuture<qint64> measured) {
        if (generation != m_generation || key != m_currentKey || measured.isCanceled()
            || measured.resultCount() == 0)
            return;
        SelectionStats measuredStats = stats;
        measuredStats.totalBytes += measured.result();
        measuredStats.isComputingFolders = false;
        setStats(measuredStats);
    });
}

void SelectionStatsLoader::cancelTask()
{
    ++m_generation;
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
