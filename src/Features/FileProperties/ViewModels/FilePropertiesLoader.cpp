#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"

#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/FileSystem/FileAttributesService.h"
#include "Infrastructure/Logging/AppLog.h"

#include <QFutureWatcher>

namespace {

// Calls `ended` with `future` on a later turn of the main loop once it has ended, also when it
// ended before this call: a reply never lands inside the `load` or `apply` that asked for it, so
// the shown edit stands when `apply` returns and a request made in the same turn supersedes an
// earlier one before its reply is read. Dropped with `context`. A watcher sees the end under the
// future's own lock, so it is seen once, whichever thread ends the future.
template <typename T, typename Ended>
void whenEnded(QObject* context, const QFuture<T>& future, Ended&& ended)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, ended = std::forward<Ended>(ended)]() mutable {
                         watcher->deleteLater();
                         ended(watcher->future());
                     });
    watcher->setFuture(future);
}

} // namespace

FilePropertiesLoader::FilePropertiesLoader(FileAttributesService& service,
                                           DirectorySizeService& sizes, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_sizes(sizes)
{
}

FilePropertiesLoader::~FilePropertiesLoader()
{
    stopMeasuring();
}

quint64 FilePropertiesLoader::startTask(TaskKind kind)
{
    m_task = Task{m_nextTaskID++, kind};
    return m_task->id;
}

void FilePropertiesLoader::load(const std::optional<QUrl>& url)
{
    if (!url) {
        m_task.reset();
        stopMeasuring();
        setErrorMessage({});
        setAttributes(std::nullopt);
        setLoadingURL(std::nullopt);
        return;
    }
    if (m_attributes && m_attributes->url == *url) {
        // Asking again for the item on show must not drop an edit's re-read: without it a failed
        // edit would stay on screen as if it had been written.
        if (m_task && m_task->kind == TaskKind::load)
            m_task.reset();
        setLoadingURL(std::nullopt);
        return;
    }
    setErrorMessage({});
    setLoadingURL(*url);
    stopMeasuring();
    const quint64 id = startTask(TaskKind::load);
    whenEnded(this, m_service.load(*url), [this, id](const QFuture<FileAttributes>& read) {
        if (!isCurrent(id))
            return;
        m_task.reset();
        const FileAttributes loaded = read.result();
        showRead(loaded);
        if (m_loadingURL == loaded.url)
            setLoadingURL(std::nullopt);
    });
}

void FilePropertiesLoader::apply(const FileAttributeToggle& toggle)
{
    if (!m_attributes)
        return;
    const QUrl url = m_attributes->url;
    setErrorMessage({});
    setAttributes(m_attributes->applying(toggle));
    const quint64 id = startTask(TaskKind::apply);
    whenEnded(this, m_service.write(toggle, url), [this, id, url](QFuture<void> written) {
        if (const std::exception_ptr failure = FutureFailure::of(written)) {
            const QString description = FileCommandFailure::describe(failure);
            AppLog::error(LogCategory::general,
                          QStringLiteral("file attribute write failed: ") + description);
            if (m_attributes && m_attributes->url == url)
                setErrorMessage(L10n::format(
                    QStringLiteral("file_properties.error.write_failed %@"), {description}));
        }
        whenEnded(this, m_service.load(url), [this, id, url](const QFuture<FileAttributes>& read) {
            if (!isCurrent(id))
                return;
            m_task.reset();
            if (m_attributes && m_attributes->url == url)
                showRead(read.result());
        });
    });
}

void FilePropertiesLoader::showRead(FileAttributes read)
{
    if (!read.isDirectory || read.size) {
        setAttributes(read);
        return;
    }
    if (const std::optional<qint64> known = m_sizes.cachedSize(read.url, read.modificationDate)) {
        read.size = known;
        setAttributes(read);
        return;
    }
    setAttributes(read);
    if (m_isMeasuring)
        return;
    const quint64 id = ++m_measurementID;
    setMeasuring(true);
    m_measurement = m_sizes.folderSize(read.url, read.modificationDate);
    whenEnded(this, m_measurement, [this, id, url = read.url](const QFuture<qint64>& measured) {
        if (id != m_measurementID)
            return;
        setMeasuring(false);
        if (measured.isCanceled() || measured.resultCount() == 0 || !m_attributes
            || m_attributes->url != url || !m_attributes->isDirectory)
            return;
        FileAttributes withTotal = *m_attributes;
        withTotal.size = measured.result();
        setAttributes(withTotal);
    });
}

void FilePropertiesLoader::stopMeasuring()
{
    ++m_measurementID;
    if (m_measurement.isValid() && !m_measurement.isFinished())
        m_measurement.cancel();
    setMeasuring(false);
}

void FilePropertiesLoader::setMeasuring(bool measuring)
{
    if (m_isMeasuring == measuring)
        return;
    m_isMeasuring = measuring;
    emit isMeasuringChanged();
}

void FilePropertiesLoader::setAttributes(const std::optional<FileAttributes>& attributes)
{
    if (m_attributes == attributes)
        return;
    m_attributes = attributes;
    emit attributesChanged();
}

void FilePropertiesLoader::setLoadingURL(const std::optional<QUrl>& url)
{
    if (m_loadingURL == url)
        return;
    m_loadingURL = url;
    emit loadingURLChanged();
}

void FilePropertiesLoader::setErrorMessage(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}
