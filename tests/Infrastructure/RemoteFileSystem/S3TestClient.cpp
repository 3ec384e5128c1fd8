/*
 * Builds the client the S3 tests talk through, with a fixed secret key and region and an empty
 * prefix. The loopback certificate becomes the CA bundle only when the options name none.
 */
#include "S3TestClient.h"

#include "LoopbackCertificate.h"

namespace S3TestClient {

std::unique_ptr<S3RemoteFileSystem> make(const QString& endpoint, const QString& bucket,
                                         S3ClientOptions options, const QString& accessKeyID,
                                         std::shared_ptr<Messages> messages)
{
    if (!options.caBundlePath)
        options.caBundlePath = LoopbackCertificate::shared().certificatePath;
    // Stays empty without messages. Otherwise it shares ownership of them and appends under their
    // mutex, so a reader should take the same lock.
    RemoteServerMessageHandler handler;
    if (messages) {
        handler = [messages](const QString& line, RemoteActivityLog::Level) {
            QMutexLocker lock(&messages->mutex);
            messages->lines.append(line);
        };
    }
    return std::make_unique<S3RemoteFileSystem>(accessKeyID, QStringLiteral("S3RVER"),
                                                QStringLiteral("us-east-1"), bucket, QString(),
                                                endpoint, handler, options);
}

} // namespace S3TestClient
