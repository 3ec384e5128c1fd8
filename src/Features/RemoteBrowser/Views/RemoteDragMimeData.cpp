#include "Features/RemoteBrowser/Views/RemoteDragMimeData.h"

#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Features/RemoteBrowser/ViewModels/RemoteFutureWatch.h"
#include "Infrastructure/Logging/AppLog.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

} // namespace

RemoteDragMimeData::RemoteDragMimeData(const RemoteFileEntry& entry,
                                       RemoteBrowserViewModel* viewModel)
    : m_entry(entry)
    , m_viewModel(viewModel)
{
}

QStringList RemoteDragMimeData::formats() const
{
    QStringList formats{QString::fromLatin1(RemoteDragSession::markerMimeType)};
    if (!m_entry.isDirectory)
        formats.append(kUriList);
    return formats;
}

bool RemoteDragMimeData::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QString RemoteDragMimeData::suggestedName() const
{
    const qsizetype dot = m_entry.name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? m_entry.name.left(dot) : m_entry.name;
}

QVariant RemoteDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == QLatin1String(RemoteDragSession::markerMimeType))
        return QByteArray();
    if (mimeType != kUriList || m_entry.isDirectory)
        return {};
    const std::optional<QUrl> file = downloadedFile();
    if (!file)
        return {};
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString)
        return QVariant(file->toEncoded() + "\r\n");
    return QVariant(QList<QVariant>{*file});
}

std::optional<QUrl> RemoteDragMimeData::downloadedFile() const
{
    if (m_tried || !m_viewModel)
        return m_file;
    m_tried = true;
    AppLog::info(LogCategory::remoteConnection,
                 QStringLiteral("File promise requested: ") + m_entry.path);
    QFuture<QUrl> download = m_viewModel->downloadToTemp(m_entry.path, m_entry.name);
    // The drop target waits for the file; the event loop keeps the app responsive meanwhile.
    QEventLoop loop;
    QFutureWatcher<QUrl> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(download);
    if (!download.isFinished())
        loop.exec();
    if (std::exception_ptr error = RemoteFutureWatch::errorOf(download)) {
        QString text;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
        }
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("Drag download failed: ") + text);
        return std::nullopt;
    }
    m_file = download.result();
    AppLog::info(LogCategory::remoteConnection,
                 QStringLiteral("Drag download complete: ") + m_file->toLocalFile());
    return m_file;
}
