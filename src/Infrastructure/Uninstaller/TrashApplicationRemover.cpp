#include "Infrastructure/Uninstaller/TrashApplicationRemover.h"

#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"

#include <QFileInfo>
#include <QtConcurrent>

TrashApplicationRemover& TrashApplicationRemover::shared()
{
    static TrashApplicationRemover remover{FreedesktopTrash()};
    return remover;
}

TrashApplicationRemover::TrashApplicationRemover(FreedesktopTrash trash)
    : m_trash(std::move(trash))
    , m_retries(QStringLiteral("co.quenby.Tessaplume.finder-delete"))
{
}

QFuture<ApplicationRemoving::RecycleResult>
TrashApplicationRemover::recycle(const QList<QUrl>& urls)
{
    return QtConcurrent::run(BlockingWorkPool::instance(), [trash = m_trash, urls] {
        RecycleResult result;
        for (const QUrl& url : urls) {
            try {
                const QString trashed = trash.trash(url.toLocalFile());
                result.pairs.append({url, QUrl::fromLocalFile(trashed)});
            } catch (const std::exception&) {
                result.remaining << url;
            }
        }
        return result;
    });
}

QFuture<std::optional<QString>> TrashApplicationRemover::removeSingly(const QUrl& url)
{
    return m_retries.async([trash = m_trash, url]() -> std::optional<QString> {
        const QString path = url.toLocalFile();
        try {
            trash.trash(path);
            return std::nullopt;
        } catch (const AppError& error) {
            if (!FileStatus::exists(path))
                return std::nullopt;
            const QString reason = error.description();
            AppLog::error(LogCategory::general,
                          QStringLiteral("Trash retry failed for %1: %2")
                              .arg(FileNameBytes::displayed(QFileInfo(path).fileName()), reason));
            return reason;
        }
    });
}

void TrashApplicationRemover::reveal(const QList<QUrl>& urls)
{
    QList<QUrl> folders;
    for (const QUrl& url : urls) {
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath());
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QUrl& folder : std::as_const(folders))
        WorkspaceOpener::open(folder);
}
