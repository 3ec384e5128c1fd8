#include "Features/Preview/Views/LocalMediaSource.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QCoreApplication>
#include <QThread>

LocalMediaSource::LocalMediaSource(const QUrl& url, QObject* parent)
    : QObject(parent)
{
    QThread* main = QCoreApplication::instance()->thread();
    MainThread::relay(BlockingWorkPool::run([path = FileNameBytes::localPath(url), main] {
        std::shared_ptr<QFile> file = RegularFile::open(path);
        if (file)
            file->moveToThread(main);
        return file;
    })).then(this, [this, url](const std::shared_ptr<QFile>& file) {
        m_file = file;
        const QUrl source =
            m_file ? QUrl::fromLocalFile(RegularFile::descriptorPath(*m_file)) : url;
        // A quick open may end before the constructor returns: the signal always follows later,
        // once the owner has connected to it.
        QMetaObject::invokeMethod(
            this, [this, source] { emit ready(source); }, Qt::QueuedConnection);
    });
}

LocalMediaSource::~LocalMediaSource() = default;
