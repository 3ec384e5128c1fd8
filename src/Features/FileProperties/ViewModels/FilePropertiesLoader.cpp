#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"

#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/FileSystem/FileAttributesService.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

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
    MainThread::relay(m_service.load(*url)).then(this, [this, id](const FileAttributes& loaded) {
        if (!isCurrent(id))
            return;
        m_task.reset();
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
    MainThread::relay(m_service.write(toggle, url))
        .then(this, [this, id, url](QFuture<void> written) {
            if (const std::exception_ptr failure = FutureFailure::of(written)) {
                const QString description = FileCommandFailure::describe(failure);
                AppLog::error(LogCategory::general,
                              QStringLiteral("file attribute write failed: ") + description);
                if (m_attributes && m_attributes->url == url)
                    setErrorMessage(L10n::format(
                        QStringLiteral("file_properties.error.write_failed %@"), {description}));
            }
            MainThread::relay(m_service.load(url))
                .then(this, [this, id, url](const FileAttributes& reloaded) {
                    if (!isCurrent(id))
                        return;
                    m_task.reset();
                    if (m_attributes && m_attributes->url == url)
                        showRead(reloaded);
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
    MainThread::relay(m_measurement)
        .then(this, [this, id, url = read.url](QFuture<qint64> measured) {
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
