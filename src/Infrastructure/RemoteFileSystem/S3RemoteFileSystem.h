#pragma once

#include "Infrastructure/RemoteFileSystem/AWSSignatureV4.h"
#include "Infrastructure/RemoteFileSystem/CurlHttpSession.h"
#include "Infrastructure/RemoteFileSystem/HttpTransportError.h"
#include "Infrastructure/RemoteFileSystem/RemoteClientWorker.h"
#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/S3ClientOptions.h"

#include "Domain/Models/RemoteFileSystemError.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>

#include <memory>
#include <optional>

// The client for S3-compatible object storage: path-style HTTPS requests signed with AWS
// Signature Version 4. "/" lists the account's buckets, "/b" or "/b/" is the top of bucket b and
// "/b/k/" the folder of key prefix "k/". Runs on its own worker; every call returns a future and
// blocks no caller. Holds no session state besides the connection cache: every request carries
// its credentials, so `connect()` is only a probe.
class S3RemoteFileSystem : public RemoteFileSystem {
public:
    struct Endpoint {
        std::optional<QString> host;
        std::optional<qint64> port;

        bool operator==(const Endpoint&) const = default;
    };

    struct ParsedPath {
        std::optional<QString> bucket;
        QString key;

        bool operator==(const ParsedPath&) const = default;
    };

    struct BucketSummary {
        QString name;
        std::optional<QDateTime> created;
    };

    struct ListedObject {
        QString key;
        std::optional<qint64> size;
        std::optional<QDateTime> lastModified;
    };

    struct ListPage {
        QList<ListedObject> objects;
        QList<QString> prefixes;
        bool isTruncated = false;
        std::optional<QString> token;
    };

    using QueryItems = QList<QPair<QString, QString>>;
    using PartList = QList<QPair<int, QString>>;

    // `region` empty or blank means "us-east-1"; without an endpoint it names the host, so
    // requests fail unless it is lower-case letters, digits and "-". `bucket` and `prefix` are
    // trimmed (the prefix loses its leading slashes); `endpoint` is the user's text (see
    // normalizeEndpoint).
    S3RemoteFileSystem(const QString& accessKeyID, const QString& secretAccessKey,
                       const QString& region, const QString& bucket, const QString& prefix,
                       const std::optional<QString>& endpoint,
                       RemoteServerMessageHandler onServerMessage, S3ClientOptions options = {});
    ~S3RemoteFileSystem() override;

    QFuture<void> connect() override;
    QFuture<QList<RemoteFileEntry>> listDirectory(const QString& path) override;
    QFuture<QString> homeDirectory() override;
    QFuture<void> disconnect() override;
    QFuture<void> downloadFile(const QString& remotePath, const QUrl& localUrl,
                               RemoteByteProgress progress = {}) override;
    QFuture<void> uploadFile(const QUrl& localUrl, const QString& remotePath,
                             RemoteByteProgress progress = {}) override;
    // A PUT with "If-None-Match: *": the server refuses it (412) when the key holds an object by
    // the time the upload completes. A server without conditional writes that says so (501)
    // gets the plain PUT; one that ignores the header replaces as a plain PUT does.
    QFuture<void> uploadNewFile(const QUrl& localUrl, const QString& remotePath,
                                RemoteByteProgress progress = {}) override;
    // A PUT makes its object visible only once it is complete.
    bool uploadsAreAtomic() const override { return true; }
    QFuture<bool> entryExists(const QString& path) override;
    // The object's Content-Length by HEAD.
    QFuture<std::optional<qint64>> fileSize(const QString& path) override;
    QFuture<void> deleteFile(const QString& path) override;
    QFuture<void> createDirectory(const QString& path) override;
    QFuture<void> rename(const QString& from, const QString& to) override;
    // A copy replaces its target anyway.
    QFuture<void> renameReplacing(const QString& from, const QString& to) override;
    // Moves every object under the folder's prefix, one after another (server-side copy, then
    // delete); one event before the first object and one after each; the flag is read before
    // each listing page, each object and each part of a multipart copy.
    QFuture<void> renameDirectory(const QString& from, const QString& to,
                                  RemoteDirectoryRenameProgress progress = {},
                                  std::shared_ptr<TransferCancellation> cancellation = {}) override;

    // The host every request goes to: the endpoint's, else the AWS regional endpoint.
    QString host() const;
    const QString& region() const { return m_region; }
    const QString& configuredBucket() const { return m_configuredBucket; }
    const QString& startPrefix() const { return m_startPrefix; }
    const Endpoint& endpoint() const { return m_endpoint; }

    // Any scheme and path dropped (requests always use HTTPS); a trailing ":digits" is the port.
    static Endpoint normalizeEndpoint(const std::optional<QString>& endpoint);
    // The bucket and object key a path of this client names. Paths are the text form of bytes
    // (FileNameBytes), keys are text: a path's bytes that are not valid UTF-8 (a local name
    // uploaded here) are read as ISO Latin-1, so such a name still gets a key that reads well.
    static ParsedPath parse(const QString& path);
    // The path of this client for a key or bucket listed as text: parse() gives that text back.
    static QString pathOf(const QString& keyText);
    // Each "/"-separated segment percent-encoded except A–Z a–z 0–9 - _ . ~; slashes kept.
    static QByteArray encodeKeyPath(const QString& key);
    static RemoteFileSystemError mapStatus(int status, const std::optional<QString>& code,
                                           const std::optional<QString>& message);
    static RemoteFileSystemError mapErrorResponse(int status, const QByteArray& body);
    // The CompleteMultipartUpload document, ETags exactly as received.
    static QByteArray completionDocument(const PartList& parts);

    // The signed request for the pieces; throws other("invalid S3 URL") when they form no URL.
    HttpRequest makeSignedRequest(const QString& method, const std::optional<QString>& bucket,
                                  const QString& key, const QueryItems& query,
                                  const QString& payloadHash, bool contentLengthZero,
                                  const QMap<QByteArray, QByteArray>& extraHeaders) const;
    RemoteFileSystemError mapTransportError(const HttpTransportError& error) const;

private:
    struct ObjectRef {
        QString key;
        std::optional<qint64> size;
    };

    HttpResponse send(const HttpRequest& request, const std::optional<QByteArray>& body = {});
    HttpResponse sendJudged(const HttpRequest& request, const std::optional<QByteArray>& body = {});
    HttpRequest emptyPayloadRequest(const QString& method, const std::optional<QString>& bucket,
                                    const QString& key, const QueryItems& query = {},
                                    const QMap<QByteArray, QByteArray>& extraHeaders = {}) const;

    void connectNow();
    QList<RemoteFileEntry> listDirectoryNow(const QString& path);
    void downloadNow(const QString& remotePath, const QUrl& localUrl,
                     const RemoteByteProgress& progress);
    void uploadNow(const QUrl& localUrl, const QString& remotePath,
                   const RemoteByteProgress& progress, bool onlyNew);
    bool entryExistsNow(const QString& path);
    std::optional<qint64> fileSizeNow(const QString& path);
    void deleteFileNow(const QString& path);
    void createDirectoryNow(const QString& path);
    void renameNow(const QString& from, const QString& to);
    void renameDirectoryNow(const QString& from, const QString& to,
                            const RemoteDirectoryRenameProgress& progress,
                            const std::shared_ptr<TransferCancellation>& cancellation);

    QList<BucketSummary> listBuckets();
    ListPage listObjects(const QString& bucket, const QString& prefix, std::optional<int> maxKeys,
                         const std::optional<QString>& continuationToken);
    ListPage listObjectsPaged(const QString& bucket, const QString& prefix);
    QList<ObjectRef> enumerateAllObjects(const QString& bucket, const QString& prefix,
                                         const std::shared_ptr<TransferCancellation>& cancellation);
    qint64 headObjectSize(const QString& bucket, const QString& key);
    void copyObjectSingle(const QString& bucket, const QString& srcKey, const QString& dstKey);
    void copyObjectMultipart(const QString& bucket, const QString& srcKey, const QString& dstKey,
                             qint64 size,
                             const std::shared_ptr<TransferCancellation>& cancellation);
    QString createMultipartUpload(const QString& bucket, const QString& key);
    void completeMultipartUpload(const QString& bucket, const QString& key, const QString& uploadId,
                                 const PartList& parts);
    void abortMultipartUpload(const QString& bucket, const QString& key, const QString& uploadId);
    QString checkCopyAnswer(const HttpResponse& response, const char* missingETagKey) const;

    QString m_accessKeyID;
    QString m_secretAccessKey;
    QString m_region;
    QString m_configuredBucket;
    QString m_startPrefix;
    Endpoint m_endpoint;
    AWSSignatureV4 m_signer;
    S3ClientOptions m_options;
    std::unique_ptr<CurlHttpSession> m_session;
    // Last member: destroyed first, so queued work never outlives what it uses.
    RemoteClientWorker m_worker;
};
