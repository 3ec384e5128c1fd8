/*
 * Serves an S3 store as a file system over signed HTTPS requests, with paths of the form
 * "/bucket/key". The public calls queue their work on m_worker and give back futures; the methods
 * ending in Now do that work and call one another directly. Requests are built and signed in
 * makeSignedRequest and go out through m_session; transport errors and failing statuses become
 * RemoteFileSystemError. S3 has no real folders and no rename here, so a folder is a key prefix
 * ending in "/", and a rename is a copy whose answer is checked before the source is deleted.
 */
#include "Infrastructure/RemoteFileSystem/S3RemoteFileSystem.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Domain/Support/Utf8Sequence.h"
#include "Infrastructure/FileSystem/WriteBehindSaveFile.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/RemoteFileSystem/InitiateMultipartUploadXMLParser.h"
#include "Infrastructure/RemoteFileSystem/ListBucketsXMLParser.h"
#include "Infrastructure/RemoteFileSystem/ListObjectsV2XMLParser.h"
#include "Infrastructure/RemoteFileSystem/LocalUploadSource.h"
#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"
#include "Infrastructure/RemoteFileSystem/RemoteListingOrder.h"
#include "Infrastructure/RemoteFileSystem/S3ErrorXMLParser.h"
#include "Infrastructure/RemoteFileSystem/S3FirstETagXMLParser.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <set>

namespace {

// Payload hash of requests without content. The signature covers it, so a request with a body
// needs another hash or the unsigned marker.
const QString emptyPayloadHash =
    QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

// Blanks other than line breaks, as the connection editor may leave them around a value.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) {
        return c == u'\t' || c.category() == QChar::Separator_Space;
    };
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QByteArray percentEncode(const QString& text)
{
    // The default unreserved set of QUrl is exactly A–Z a–z 0–9 - . _ ~.
    return QUrl::toPercentEncoding(text);
}

// The last "/"-separated segment after dropping one trailing "/".
QString displayName(const QString& keyOrPrefix)
{
    QString name = keyOrPrefix;
    if (name.endsWith(u'/'))
        name.chop(1);
    const qsizetype slash = name.lastIndexOf(u'/');
    return slash < 0 ? name : name.mid(slash + 1);
}

QString folderPrefix(const QString& key)
{
    // The closing slash keeps the prefix "photos" from also matching "photos2/x".
    return key.endsWith(u'/') ? key : key + u'/';
}

bool isCancelled(const std::shared_ptr<TransferCancellation>& cancellation)
{
    return cancellation && cancellation->flag();
}

QString localized(const char* key)
{
    return L10n::text(key);
}

// Follows the pages of one listing: a listing past the limits fails, and so does a server that
// hands out a continuation token it gave before, which would page forever.
class ListingPages {
public:
    explicit ListingPages(const RemoteListingLimits& limits)
        : m_limits(limits)
    {
    }

    void received(qsizetype entries, const std::optional<QString>& nextToken)
    {
        // An empty page counts as one entry, so endless empty pages end too.
        m_entries += std::max<qsizetype>(entries, 1);
        // Bytes are passed as 0 because each answer is bounded on its own through maxBodyBytes;
        // only entries add up across pages.
        if (!m_limits.allows(m_entries, 0))
            throw m_limits.exceeded();
        // After tokens A and B, a second A fails the insert and ends the listing. Callers pass no
        // token for the last page.
        if (nextToken && !m_tokens.insert(*nextToken).second)
            throw RemoteFileSystemError::other(localized("remote.error.s3.listing_repeats"));
    }

private:
    const RemoteListingLimits& m_limits;
    qint64 m_entries = 0;
    std::set<QString> m_tokens;
};

} // namespace

// Members are set up in the order the class declares them, so m_region and m_options must be
// declared ahead of m_signer and m_session, which read them. A blank region falls back to
// us-east-1 for the signature, and for the host name when no endpoint is set.
S3RemoteFileSystem::S3RemoteFileSystem(const QString& accessKeyID, const QString& secretAccessKey,
                                       const QString& region, const QString& bucket,
                                       const QString& prefix,
                                       const std::optional<QString>& endpoint,
                                       RemoteServerMessageHandler onServerMessage,
                                       S3ClientOptions options)
    : m_accessKeyID(accessKeyID)
    , m_secretAccessKey(secretAccessKey)
    , m_region(trimBlanks(region).isEmpty() ? QStringLiteral("us-east-1") : trimBlanks(region))
    , m_configuredBucket(trimBlanks(bucket))
    , m_endpoint(normalizeEndpoint(endpoint))
    , m_signer{accessKeyID, secretAccessKey, m_region, QStringLiteral("s3")}
    , m_options(std::move(options))
    , m_session(std::make_unique<CurlHttpSession>(m_options.caBundlePath))
    , m_worker(QStringLiteral("s3"), std::move(onServerMessage))
{
    // A start prefix of "//photos" becomes "photos", since paths put their own slash between
    // bucket and key.
    QString start = trimBlanks(prefix);
    while (start.startsWith(u'/'))
        start.remove(0, 1);
    m_startPrefix = start;
}

S3RemoteFileSystem::~S3RemoteFileSystem()
{
    m_session->cancelAll();
}

// MARK: - Configuration and addressing

QString S3RemoteFileSystem::host() const
{
    // A configured endpoint wins over the region. The bucket isn't part of the host in either
    // case; makeSignedRequest puts it into the path.
    if (m_endpoint.host)
        return *m_endpoint.host;
    const QString suffix = m_region.startsWith(QStringLiteral("cn-"))
                               ? QStringLiteral(".amazonaws.com.cn")
                               : QStringLiteral(".amazonaws.com");
    return QStringLiteral("s3.") + m_region + suffix;
}

// Reduces what was typed to a host and an optional port: "box:9000/data" gives "box" and 9000.
// Absent or blank text leaves both unset, which makes host() use the region. The scheme is dropped
// unread, since makeSignedRequest uses HTTPS whatever was typed.
S3RemoteFileSystem::Endpoint
S3RemoteFileSystem::normalizeEndpoint(const std::optional<QString>& endpoint)
{
    if (!endpoint)
        return {};
    QString text = trimBlanks(*endpoint);
    if (text.isEmpty())
        return {};
    if (const qsizetype scheme = text.indexOf(QStringLiteral("://")); scheme >= 0)
        text = text.mid(scheme + 3);
    // The scheme must be gone before this cut, or its own slashes would end the text at "https:".
    if (const qsizetype slash = text.indexOf(u'/'); slash >= 0)
        text = text.left(slash);

    Endpoint result;
    QString hostText = text;
    if (const qsizetype colon = text.lastIndexOf(u':'); colon >= 0) {
        const QString portText = text.mid(colon + 1);
        // Only bare digits with at most one sign count as a port. Otherwise, as in "box:abc" or
        // with a number beyond 64 bits, the whole text stays the host. The range isn't judged
        // here: 70000 is kept and refused when a request is built.
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        bool ok = false;
        const qint64 port = portText.toLongLong(&ok, 10);
        if (!portText.isEmpty() && decimal.match(portText).hasMatch() && ok) {
            result.port = port;
            hostText = text.left(colon);
        }
    }
    if (!hostText.isEmpty())
        result.host = hostText;
    return result;
}

namespace {

// Turns a path that carries raw name bytes into the Unicode text of a key. Valid UTF-8 sequences
// are decoded and every other byte becomes the character of the same number, so a lone byte 0xE9
// becomes U+00E9. Paths without such bytes pass unchanged.
QString keyText(const QString& path)
{
    if (!FileNameBytes::carriesBytes(path))
        return path;
    const QByteArray bytes = FileNameBytes::fromText(path);
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        if (const std::optional<Utf8Sequence> sequence = utf8SequenceAt(bytes, at)) {
            text.append(QString::fromUtf8(bytes.sliced(at, sequence->length)));
            at += sequence->length;
        } else {
            text.append(QChar(char16_t(static_cast<unsigned char>(bytes[at]))));
            ++at;
        }
    }
    return text;
}

} // namespace

// The way back from key to path, through the key's UTF-8 bytes. Listings and homeDirectory hand
// out their paths through here; parse takes paths in through keyText.
QString S3RemoteFileSystem::pathOf(const QString& keyText)
{
    return FileNameBytes::toText(keyText.toUtf8());
}

// Splits a path at the first slash after the leading ones: "/b/x/y" gives bucket "b" and key
// "x/y". "/" gives no bucket, while "/b" and "/b/" give an empty key. A slash at the end of a key
// is kept, as "x/" and "x" are different keys.
S3RemoteFileSystem::ParsedPath S3RemoteFileSystem::parse(const QString& bytesPath)
{
    const QString path = keyText(bytesPath);
    qsizetype start = 0;
    while (start < path.size() && path[start] == u'/')
        ++start;
    const QString rest = path.mid(start);
    if (rest.isEmpty())
        return {};
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return {rest, QString()};
    return {rest.left(slash), rest.mid(slash + 1)};
}

// Encodes the segments apart so that the slashes between them stay literal: "a b/c+d" becomes
// "a%20b/c%2Bd". Empty segments survive the split, so "a//b" and a trailing slash still name the
// exact key.
QByteArray S3RemoteFileSystem::encodeKeyPath(const QString& key)
{
    QByteArrayList segments;
    for (const QString& segment : key.split(u'/'))
        segments.append(percentEncode(segment));
    return segments.join('/');
}

// Bucket "b" and key "x/y" give the path "/b/x/y"; with neither, the path is "/", which asks for
// the list of buckets. payloadHash must describe the body that is later sent with the request. An
// unusable host, port or region throws here, before anything goes out.
HttpRequest
S3RemoteFileSystem::makeSignedRequest(const QString& method, const std::optional<QString>& bucket,
                                      const QString& key, const QueryItems& query,
                                      const QString& payloadHash, bool contentLengthZero,
                                      const QMap<QByteArray, QByteArray>& extraHeaders) const
{
    HttpRequest request;
    request.scheme = QStringLiteral("https");
    request.host = host();
    // A port outside the TCP range forms no URL: such a request is refused before anything is sent.
    if (m_endpoint.port) {
        if (*m_endpoint.port < 1 || *m_endpoint.port > 65535)
            throw RemoteFileSystemError::other(QStringLiteral("invalid S3 URL"));
        request.port = int(*m_endpoint.port);
    }
    if (request.host.isEmpty() || request.host.contains(u' '))
        throw RemoteFileSystemError::other(QStringLiteral("invalid S3 URL"));
    // A region becomes part of the host name; "evil.example/" would send the signed request
    // elsewhere.
    static const QRegularExpression regionPattern(QStringLiteral("^[a-z0-9-]+$"));
    // With an endpoint of its own the region reaches only the signature, so the pattern isn't
    // applied.
    if (!m_endpoint.host && !regionPattern.match(m_region).hasMatch())
        throw RemoteFileSystemError::other(QStringLiteral("invalid S3 region"));

    QByteArray path = "/";
    if (bucket)
        path += percentEncode(*bucket);
    if (!key.isEmpty()) {
        if (bucket)
            path += "/";
        path += encodeKeyPath(key);
    }
    request.encodedPath = path;

    QByteArrayList pairs;
    for (const auto& [name, value] : query)
        pairs.append(percentEncode(name) + "=" + percentEncode(value));
    request.encodedQuery = pairs.join('&');

    request.method = method;
    request.idleTimeoutSeconds = m_options.idleTimeoutSeconds;
    for (auto it = extraHeaders.cbegin(); it != extraHeaders.cend(); ++it)
        request.setHeader(it.key(), it.value());
    if (contentLengthZero)
        request.setHeader("Content-Length", "0");
    // Signing comes last because the signature covers what was set above; a later change to
    // method, path or query would make the server refuse the request. It also carries the current
    // time, so requests are built right before they are sent.
    m_signer.sign(request, payloadHash, QDateTime::currentDateTimeUtc());
    return request;
}

HttpRequest
S3RemoteFileSystem::emptyPayloadRequest(const QString& method, const std::optional<QString>& bucket,
                                        const QString& key, const QueryItems& query,
                                        const QMap<QByteArray, QByteArray>& extraHeaders) const
{
    return makeSignedRequest(method, bucket, key, query, emptyPayloadHash, false, extraHeaders);
}

// MARK: - Errors

RemoteFileSystemError S3RemoteFileSystem::mapTransportError(const HttpTransportError& error) const
{
    // Turns a failure without a usable HTTP answer into an app error. The unreachable case names
    // port 443, the HTTPS default, when none is configured. A cancelled request ends as a
    // connection error; folder moves throw FileTransferError::cancelled from their own checks.
    switch (error.kind()) {
    case HttpTransportError::Kind::timedOut:
        return RemoteFileSystemError::timeout();
    case HttpTransportError::Kind::cannotFindHost:
    case HttpTransportError::Kind::cannotConnectToHost:
        return RemoteFileSystemError::serverUnreachable(host(), int(m_endpoint.port.value_or(443)),
                                                        QStringLiteral("S3"));
    case HttpTransportError::Kind::tooLarge:
        // Only listings bound the answers they collect.
        return m_options.listingLimits.exceeded();
    case HttpTransportError::Kind::cancelled:
    case HttpTransportError::Kind::other:
        break;
    }
    return RemoteFileSystemError::connection(error.message());
}

RemoteFileSystemError S3RemoteFileSystem::mapStatus(int status, const std::optional<QString>& code,
                                                    const std::optional<QString>& message)
{
    // The code is tested before the status: a missing bucket also answers 404 and would otherwise
    // read as a missing object. An absent code equals no text, so answers to HEAD, which have no
    // body, fall through to the status tests.
    if (code == u"NoSuchBucket")
        return RemoteFileSystemError::other(localized("remote.error.s3.no_such_bucket"));
    if (code == u"NoSuchKey")
        return RemoteFileSystemError::other(
            message.value_or(localized("remote.error.s3.not_found")));
    if (code == u"AccessDenied" || status == 401 || status == 403)
        return RemoteFileSystemError::authentication();
    if (status == 404)
        return RemoteFileSystemError::other(
            message.value_or(localized("remote.error.s3.not_found")));
    if (code || message) {
        QStringList present;
        if (code)
            present.append(*code);
        if (message)
            present.append(*message);
        return RemoteFileSystemError::other(present.join(QStringLiteral(": ")));
    }
    return RemoteFileSystemError::other(
        L10n::format(QStringLiteral("remote.error.s3 %@"), {QString::number(status)}));
}

RemoteFileSystemError S3RemoteFileSystem::mapErrorResponse(int status, const QByteArray& body)
{
    // A body that isn't XML leaves code and message absent, so the status alone decides there as
    // well.
    if (body.isEmpty())
        return mapStatus(status, std::nullopt, std::nullopt);
    const S3ErrorXMLParser parsed = S3ErrorXMLParser::parse(body);
    return mapStatus(status, parsed.code, parsed.message);
}

// MARK: - Sending

HttpResponse S3RemoteFileSystem::send(const HttpRequest& request,
                                      const std::optional<QByteArray>& body)
{
    // Translates transport failures only. Failing statuses go back to the caller, since
    // entryExistsNow takes 404 as an answer and checkCopyAnswer must read the body of a success
    // too.
    try {
        return m_session->send(request, body);
    } catch (const HttpTransportError& error) {
        throw mapTransportError(error);
    }
}

HttpResponse S3RemoteFileSystem::sendJudged(const HttpRequest& request,
                                            const std::optional<QByteArray>& body)
{
    HttpResponse response = send(request, body);
    if (!response.isSuccess())
        throw mapErrorResponse(response.status, response.body);
    return response;
}

// MARK: - Interface

QFuture<void> S3RemoteFileSystem::connect()
{
    // The public methods capture their arguments by value because a task may run after the caller
    // has returned. They capture this as well, so the object must live until the task is done.
    return m_worker.run([this] { connectNow(); });
}

QFuture<QList<RemoteFileEntry>> S3RemoteFileSystem::listDirectory(const QString& path)
{
    return m_worker.run([this, path] { return listDirectoryNow(path); });
}

QFuture<QString> S3RemoteFileSystem::homeDirectory()
{
    return m_worker.run([this] {
        // Without a bucket, home is "/", the list of buckets. Bucket "b" with start prefix
        // "photos" gives "/b/photos/".
        if (m_configuredBucket.isEmpty())
            return QStringLiteral("/");
        if (m_startPrefix.isEmpty())
            return pathOf(u'/' + m_configuredBucket);
        return pathOf(u'/' + m_configuredBucket + u'/' + folderPrefix(m_startPrefix));
    });
}

QFuture<void> S3RemoteFileSystem::disconnect()
{
    // Running requests end now, not after the queue reaches this call; the next request opens
    // fresh connections.
    m_session->cancelAll();
    return m_worker.run([] {});
}

QFuture<void> S3RemoteFileSystem::downloadFile(const QString& remotePath, const QUrl& localUrl,
                                               RemoteByteProgress progress)
{
    return m_worker.run(
        [this, remotePath, localUrl, progress] { downloadNow(remotePath, localUrl, progress); });
}

QFuture<void> S3RemoteFileSystem::uploadFile(const QUrl& localUrl, const QString& remotePath,
                                             RemoteByteProgress progress)
{
    return m_worker.run([this, localUrl, remotePath, progress] {
        uploadNow(localUrl, remotePath, progress, false);
    });
}

QFuture<void> S3RemoteFileSystem::uploadNewFile(const QUrl& localUrl, const QString& remotePath,
                                                RemoteByteProgress progress)
{
    return m_worker.run([this, localUrl, remotePath, progress] {
        uploadNow(localUrl, remotePath, progress, true);
    });
}

QFuture<bool> S3RemoteFileSystem::entryExists(const QString& path)
{
    return m_worker.run([this, path] { return entryExistsNow(path); });
}

QFuture<std::optional<qint64>> S3RemoteFileSystem::fileSize(const QString& path)
{
    return m_worker.run([this, path] { return fileSizeNow(path); });
}

QFuture<void> S3RemoteFileSystem::deleteFile(const QString& path)
{
    return m_worker.run([this, path] { deleteFileNow(path); });
}

QFuture<void> S3RemoteFileSystem::createDirectory(const QString& path)
{
    return m_worker.run([this, path] { createDirectoryNow(path); });
}

QFuture<void> S3RemoteFileSystem::rename(const QString& from, const QString& to)
{
    return m_worker.run([this, from, to] { renameNow(from, to); });
}

QFuture<void> S3RemoteFileSystem::renameReplacing(const QString& from, const QString& to)
{
    // A server-side copy writes over an object at the target key, so a file rename replaces
    // anyway. For a source ending in "/" the folder rules apply, and an occupied target is
    // refused.
    return rename(from, to);
}

QFuture<void>
S3RemoteFileSystem::renameDirectory(const QString& from, const QString& to,
                                    RemoteDirectoryRenameProgress progress,
                                    std::shared_ptr<TransferCancellation> cancellation)
{
    return m_worker.run([this, from, to, progress, cancellation] {
        renameDirectoryNow(from, to, progress, cancellation);
    });
}

// MARK: - Probe and listings

void S3RemoteFileSystem::connectNow()
{
    // There is no session to open, so connecting means one small request that tests host, keys and
    // rights. With a bucket set it lists at most one key under the start prefix, and an empty
    // answer counts as success.
    m_worker.message(L10n::format(QStringLiteral("remote.activity.s3.connecting %@"), {host()}),
                     RemoteActivityLog::Level::info);
    if (m_configuredBucket.isEmpty()) {
        try {
            listBuckets();
        } catch (const RemoteFileSystemError& error) {
            // Keys limited to one bucket can be valid and still lack the right to list buckets, so
            // this refusal gets its own text instead of the general sign-in error.
            if (error.errorCase() == RemoteFileSystemError::Case::authentication)
                throw RemoteFileSystemError::other(
                    localized("remote.error.s3.list_buckets_denied"));
            throw;
        }
        return;
    }
    const QString prefix = m_startPrefix.isEmpty() ? QString() : folderPrefix(m_startPrefix);
    listObjects(m_configuredBucket, prefix, 1, std::nullopt);
}

QList<S3RemoteFileSystem::BucketSummary> S3RemoteFileSystem::listBuckets()
{
    const HttpResponse response =
        sendJudged(emptyPayloadRequest(QStringLiteral("GET"), std::nullopt, {}));
    QList<BucketSummary> buckets;
    for (const auto& bucket : ListBucketsXMLParser::parse(response.body).buckets)
        buckets.append({bucket.name, bucket.created});
    return buckets;
}

S3RemoteFileSystem::ListPage
S3RemoteFileSystem::listObjects(const QString& bucket, const QString& prefix,
                                std::optional<int> maxKeys,
                                const std::optional<QString>& continuationToken)
{
    // Fetches one page. The delimiter folds deeper keys: for prefix "a/", the key "a/b/c" comes
    // back as prefix "a/b/", while "a/d" comes back as an object.
    QueryItems query{{QStringLiteral("list-type"), QStringLiteral("2")},
                     {QStringLiteral("delimiter"), QStringLiteral("/")}};
    if (!prefix.isEmpty())
        query.append({QStringLiteral("prefix"), prefix});
    if (maxKeys)
        query.append({QStringLiteral("max-keys"), QString::number(*maxKeys)});
    if (continuationToken)
        query.append({QStringLiteral("continuation-token"), *continuationToken});

    HttpRequest request = emptyPayloadRequest(QStringLiteral("GET"), bucket, {}, query);
    // A longer answer ends as tooLarge, which mapTransportError turns into the listing limit
    // error.
    request.maxBodyBytes = m_options.listingLimits.maxBytes;
    const HttpResponse response = sendJudged(request);
    const ListObjectsV2XMLParser parsed = ListObjectsV2XMLParser::parse(response.body);
    ListPage page;
    for (const auto& object : parsed.contents)
        page.objects.append({object.key, object.size, object.lastModified});
    page.prefixes = parsed.commonPrefixes;
    page.isTruncated = parsed.isTruncated;
    page.token = parsed.nextContinuationToken;
    return page;
}

S3RemoteFileSystem::ListPage S3RemoteFileSystem::listObjectsPaged(const QString& bucket,
                                                                  const QString& prefix)
{
    ListPage all;
    std::optional<QString> token;
    ListingPages pages(m_options.listingLimits);
    // Asks for page after page, each with the token of the one before, until one says it is the
    // last. The page is counted before it is added, so an overlong or circling listing throws and
    // no partial result gets out.
    while (true) {
        const ListPage page = listObjects(bucket, prefix, std::nullopt, token);
        pages.received(page.objects.size() + page.prefixes.size(),
                       page.isTruncated ? page.token : std::nullopt);
        all.objects += page.objects;
        all.prefixes += page.prefixes;
        if (!page.isTruncated)
            return all;
        // Ending here would show a part of the folder as all of it.
        if (!page.token)
            throw RemoteFileSystemError::other(localized("remote.error.s3.listing_truncated"));
        token = page.token;
    }
}

QList<RemoteFileEntry> S3RemoteFileSystem::listDirectoryNow(const QString& path)
{
    const ParsedPath parsed = parse(path);
    QList<RemoteFileEntry> entries;
    if (!parsed.bucket) {
        // Buckets are the folders of the top level. They keep the server's order, as this branch
        // returns before the sort.
        for (const BucketSummary& bucket : listBuckets())
            entries.append({pathOf(u'/' + bucket.name), pathOf(bucket.name), true, std::nullopt,
                            bucket.created});
        return entries;
    }

    const QString& bucket = *parsed.bucket;
    // "photos" must become "photos/": without the slash the server would answer with the folder
    // itself instead of its content. At the root of a bucket there is no prefix.
    const QString prefix = parsed.key.isEmpty() ? QString() : folderPrefix(parsed.key);
    const ListPage page = listObjectsPaged(bucket, prefix);
    // Folder paths keep their closing slash, which later tells renameNow to move a whole prefix.
    // Names that RemoteEntryName refuses are left out without an error.
    for (const QString& commonPrefix : page.prefixes) {
        const QString name = displayName(commonPrefix);
        if (RemoteEntryName::isAcceptable(name))
            entries.append({pathOf(u'/' + bucket + u'/' + commonPrefix), pathOf(name), true,
                            std::nullopt, std::nullopt});
    }
    for (const ListedObject& object : page.objects) {
        // An object whose key is the prefix itself is the folder's marker, as createDirectoryNow
        // writes it, and not an entry in the folder.
        if (object.key == prefix)
            continue;
        const QString name = displayName(object.key);
        if (RemoteEntryName::isAcceptable(name))
            entries.append({pathOf(u'/' + bucket + u'/' + object.key), pathOf(name), false,
                            object.size, object.lastModified});
    }
    RemoteListingOrder::sortCaseInsensitive(entries);
    return entries;
}

// MARK: - Single objects

bool S3RemoteFileSystem::entryExistsNow(const QString& path)
{
    const ParsedPath parsed = parse(path);
    // The request asks for exactly this key: a folder "x" that exists only through keys such as
    // "x/y" isn't found. The root and bare buckets answer false without a request.
    if (!parsed.bucket || parsed.key.isEmpty())
        return false;
    const HttpResponse response =
        send(emptyPayloadRequest(QStringLiteral("HEAD"), parsed.bucket, parsed.key));
    if (response.status == 200)
        return true;
    if (response.status == 404)
        return false;
    // Other statuses, such as 403 or 500, don't tell whether the object exists, so they throw
    // rather than pass as absent.
    throw mapStatus(response.status, std::nullopt, std::nullopt);
}

std::optional<qint64> S3RemoteFileSystem::fileSizeNow(const QString& path)
{
    const ParsedPath parsed = parse(path);
    if (!parsed.bucket || parsed.key.isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.bucket_required"));
    const HttpResponse response =
        send(emptyPayloadRequest(QStringLiteral("HEAD"), parsed.bucket, parsed.key));
    if (!response.isSuccess())
        throw mapStatus(response.status, std::nullopt, std::nullopt);
    return response.contentLength;
}

void S3RemoteFileSystem::deleteFileNow(const QString& path)
{
    const ParsedPath parsed = parse(path);
    if (!parsed.bucket || parsed.key.isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.bucket_required"));
    // S3 answers the delete of a missing key with success, so returning normally doesn't prove
    // that the object was there.
    sendJudged(emptyPayloadRequest(QStringLiteral("DELETE"), parsed.bucket, parsed.key));
}

void S3RemoteFileSystem::createDirectoryNow(const QString& path)
{
    const ParsedPath parsed = parse(path);
    if (!parsed.bucket || parsed.key.isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.bucket_required"));
    // A folder is made as an empty object whose key ends in "/", so "/b/x" writes the key "x/".
    const HttpRequest request =
        makeSignedRequest(QStringLiteral("PUT"), parsed.bucket, folderPrefix(parsed.key), {},
                          emptyPayloadHash, true, {});
    sendJudged(request, QByteArray());
}

// MARK: - Transfers

void S3RemoteFileSystem::downloadNow(const QString& remotePath, const QUrl& localUrl,
                                     const RemoteByteProgress& progress)
{
    const ParsedPath parsed = parse(remotePath);
    if (!parsed.bucket || parsed.key.isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.bucket_required"));
    const HttpRequest request =
        emptyPayloadRequest(QStringLiteral("GET"), parsed.bucket, parsed.key);

    // The bytes go to a temporary file beside the target that replaces it only when complete and
    // on disk. libcurl hands over whole TLS records, so they go to the file without Qt's buffer.
    WriteBehindSaveFile target(FileNameBytes::localPath(localUrl));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw RemoteFileSystemError::other(target.errorString());
    HttpResponse response;
    try {
        response = m_session->download(request, target, progress);
    } catch (const HttpTransportError& error) {
        throw mapTransportError(error);
    }
    // The status is judged before the commit, so an error answer can't take the place of a file
    // already on disk.
    if (!response.isSuccess())
        throw mapErrorResponse(response.status, response.body);
    if (!target.commit())
        throw RemoteFileSystemError::other(target.errorString());
}

void S3RemoteFileSystem::uploadNow(const QUrl& localUrl, const QString& remotePath,
                                   const RemoteByteProgress& progress, bool onlyNew)
{
    const ParsedPath parsed = parse(remotePath);
    if (!parsed.bucket || parsed.key.isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.bucket_required"));
    const std::unique_ptr<QFile> source =
        LocalUploadSource::open(FileNameBytes::localPath(localUrl));
    QMap<QByteArray, QByteArray> conditions;
    // "*" stands for any existing object, so the server writes only if the key is free. Asking
    // entryExistsNow first would leave a gap between the check and the write.
    if (onlyNew)
        conditions.insert("If-None-Match", "*");
    // The marker tells the server that the signature leaves out the body, which saves reading the
    // whole file once just to hash it.
    const HttpRequest request =
        makeSignedRequest(QStringLiteral("PUT"), parsed.bucket, parsed.key, {},
                          QStringLiteral("UNSIGNED-PAYLOAD"), false, conditions);
    HttpResponse response;
    try {
        response = m_session->upload(request, *source, source->size(), progress);
    } catch (const HttpTransportError& error) {
        throw mapTransportError(error);
    }
    // 412 means that the condition failed, so the key is taken. Without onlyNew no condition was
    // sent, and 412 is then an ordinary error.
    if (onlyNew && response.status == 412)
        throw RemoteFileSystemError::targetExists(remotePath);
    if (onlyNew && response.status == 501) {
        AppLog::notice(LogCategory::remoteConnection,
                       QStringLiteral("S3 server without conditional writes; plain upload of ")
                           + FileNameBytes::displayed(remotePath));
        // The source is opened afresh, since this attempt may already have read from it. The
        // second call sends no condition and can't enter this branch again, so there is one retry
        // at most.
        uploadNow(localUrl, remotePath, progress, false);
        return;
    }
    if (!response.isSuccess())
        throw mapErrorResponse(response.status, response.body);
}

// MARK: - Renames

void S3RemoteFileSystem::renameNow(const QString& from, const QString& to)
{
    // A closing slash marks a folder, as in the paths that listings hand out.
    if (from.endsWith(u'/')) {
        renameDirectoryNow(from, to, {}, {});
        return;
    }
    const ParsedPath source = parse(from);
    const ParsedPath target = parse(to);
    if (!source.bucket || !target.bucket || source.key.isEmpty() || target.key.isEmpty()
        || *source.bucket != *target.bucket)
        throw RemoteFileSystemError::other(localized("remote.error.s3.bucket_required"));
    // Copying an object onto itself and then deleting the "source" would lose it.
    if (source.key == target.key)
        return;
    // The copy throws unless its answer confirms it, so the delete is reached only after a
    // confirmed copy. If the delete then fails, both objects can remain.
    copyObjectSingle(*source.bucket, source.key, target.key);
    deleteFileNow(from);
}

void S3RemoteFileSystem::renameDirectoryNow(
    const QString& from, const QString& to, const RemoteDirectoryRenameProgress& progress,
    const std::shared_ptr<TransferCancellation>& cancellation)
{
    // Moves the objects under a prefix by copy and delete, one after another. The move isn't
    // atomic: after a failure or a cancellation, objects already moved stay under the new name.
    const ParsedPath source = parse(from);
    const ParsedPath target = parse(to);
    if (!source.bucket || source.key.isEmpty() || !target.bucket || target.key.isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.bucket_required"));
    if (*source.bucket != *target.bucket)
        throw RemoteFileSystemError::notImplemented(QStringLiteral("S3 cross-bucket move"));
    const QString& bucket = *source.bucket;
    const QString sourcePrefix = folderPrefix(source.key);
    const QString targetPrefix = folderPrefix(target.key);
    // Equal prefixes must leave here, because they would also pass the startsWith test below and
    // be reported as an error.
    if (sourcePrefix == targetPrefix)
        return;
    // Moving "a/" to "a/b/" is refused, as the copies would land in the folder being moved. "ab/"
    // is allowed, since the slash takes part in the comparison.
    if (targetPrefix.startsWith(sourcePrefix))
        throw RemoteFileSystemError::other(localized("remote.error.s3.folder_into_itself"));

    // One key is enough to show that the target is taken. An existing folder is refused, not
    // merged with the moved one.
    const ListPage existing = listObjects(bucket, targetPrefix, 1, std::nullopt);
    if (!existing.objects.isEmpty() || !existing.prefixes.isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.name_exists"));

    // The full list is taken before the first copy, so the moves can't shift pages still to be
    // read.
    const QList<ObjectRef> objects = enumerateAllObjects(bucket, sourcePrefix, cancellation);
    if (objects.isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.folder_not_found"));

    const int total = int(objects.size());
    if (progress)
        progress({0, total, std::nullopt});
    int failures = 0;
    for (int i = 0; i < total; ++i) {
        if (isCancelled(cancellation))
            throw FileTransferError::cancelled();
        const ObjectRef& object = objects[i];
        // With "a/" moved to "b/", "a/x/1" becomes "b/x/1". The marker "a/" leaves an empty rest
        // and becomes "b/".
        const QString newKey = targetPrefix + object.key.mid(sourcePrefix.size());
        try {
            const qint64 size = object.size ? *object.size : headObjectSize(bucket, object.key);
            if (size <= m_options.singleCopyLimit)
                copyObjectSingle(bucket, object.key, newKey);
            else
                copyObjectMultipart(bucket, object.key, newKey, size, cancellation);
            // deleteFileNow takes a path, so the key is wrapped into one here and taken apart
            // again there.
            deleteFileNow(pathOf(u'/' + bucket + u'/' + object.key));
        } catch (const FileTransferError&) {
            // A cancellation inside a multipart copy must end the move; counted as one failed
            // object, it would let the loop go on.
            throw;
        } catch (const RemoteFileSystemError& error) {
            // One refused object doesn't hold back the rest. The count turns into a single error
            // after the loop, with the details in the log.
            ++failures;
            AppLog::error(LogCategory::remoteConnection,
                          QStringLiteral("S3 folder move failed for key=") + object.key
                              + QStringLiteral(": ") + error.logDescription());
        } catch (const AppError& error) {
            ++failures;
            AppLog::error(LogCategory::remoteConnection,
                          QStringLiteral("S3 folder move failed for key=") + object.key
                              + QStringLiteral(": ") + error.description());
        }
        if (progress)
            progress({i + 1, total, pathOf(displayName(object.key))});
    }
    if (failures > 0)
        throw RemoteFileSystemError::other(
            L10n::format(QStringLiteral("remote.error.s3.folder_rename_partial %lld %lld"),
                         {QString::number(failures), QString::number(total)}));
}

QList<S3RemoteFileSystem::ObjectRef>
S3RemoteFileSystem::enumerateAllObjects(const QString& bucket, const QString& prefix,
                                        const std::shared_ptr<TransferCancellation>& cancellation)
{
    // Works like listObjectsPaged but without the delimiter, so keys at every depth come back as
    // objects and none are folded into prefixes. A cancellation is noticed between pages.
    QList<ObjectRef> objects;
    std::optional<QString> token;
    ListingPages pages(m_options.listingLimits);
    while (true) {
        if (isCancelled(cancellation))
            throw FileTransferError::cancelled();
        QueryItems query{{QStringLiteral("list-type"), QStringLiteral("2")},
                         {QStringLiteral("prefix"), prefix}};
        if (token)
            query.append({QStringLiteral("continuation-token"), *token});
        HttpRequest request = emptyPayloadRequest(QStringLiteral("GET"), bucket, {}, query);
        request.maxBodyBytes = m_options.listingLimits.maxBytes;
        const HttpResponse response = sendJudged(request);
        const ListObjectsV2XMLParser page = ListObjectsV2XMLParser::parse(response.body);
        pages.received(page.contents.size(),
                       page.isTruncated ? page.nextContinuationToken : std::nullopt);
        for (const auto& object : page.contents)
            objects.append({object.key, object.size});
        if (!page.isTruncated)
            return objects;
        // Stopping quietly here would move only a part of the folder and report success.
        if (!page.nextContinuationToken)
            throw RemoteFileSystemError::other(localized("remote.error.s3.listing_truncated"));
        token = page.nextContinuationToken;
    }
}

qint64 S3RemoteFileSystem::headObjectSize(const QString& bucket, const QString& key)
{
    const HttpResponse response = send(emptyPayloadRequest(QStringLiteral("HEAD"), bucket, key));
    if (response.status != 200)
        throw mapStatus(response.status, std::nullopt, std::nullopt);
    return response.contentLength.value_or(m_options.singleCopyLimit + 1);
}

// MARK: - Server-side copies

QString S3RemoteFileSystem::checkCopyAnswer(const HttpResponse& response,
                                            const char* missingETagKey) const
{
    // S3 can send status 200 before a copy is done and then put an error document in the body, so
    // a good status proves nothing yet. The body is searched for an error code first, then for the
    // ETag of a finished copy. missingETagKey picks the text for an answer with neither.
    if (!response.isSuccess())
        throw mapErrorResponse(response.status, response.body);
    const S3ErrorXMLParser error = S3ErrorXMLParser::parse(response.body);
    if (error.code)
        throw mapStatus(200, error.code, error.message);
    const std::optional<QString> etag = S3FirstETagXMLParser::parse(response.body).etag;
    if (!etag || etag->isEmpty())
        throw RemoteFileSystemError::other(localized(missingETagKey));
    return *etag;
}

void S3RemoteFileSystem::copyObjectSingle(const QString& bucket, const QString& srcKey,
                                          const QString& dstKey)
{
    // The header names the source as an encoded path, in the same encoding as the request path. It
    // goes in through extraHeaders so that it is set before signing.
    const QByteArray copySource = "/" + percentEncode(bucket) + "/" + encodeKeyPath(srcKey);
    const HttpRequest request = emptyPayloadRequest(QStringLiteral("PUT"), bucket, dstKey, {},
                                                    {{"x-amz-copy-source", copySource}});
    checkCopyAnswer(send(request, QByteArray()), "remote.error.s3.copy_unverified");
}

void S3RemoteFileSystem::copyObjectMultipart(
    const QString& bucket, const QString& srcKey, const QString& dstKey, qint64 size,
    const std::shared_ptr<TransferCancellation>& cancellation)
{
    const QByteArray copySource = "/" + percentEncode(bucket) + "/" + encodeKeyPath(srcKey);
    // The upload is opened outside the try, because until an id exists there is nothing to abort.
    const QString uploadId = createMultipartUpload(bucket, dstKey);
    try {
        PartList parts;
        int partNumber = 1;
        qint64 firstByte = 0;
        do {
            if (isCancelled(cancellation))
                throw FileTransferError::cancelled();
            // Ranges include both ends, hence the -1. With the default options, 5368709121 bytes
            // make six parts: five of 1073741824 bytes and a last one,
            // "bytes=5368709120-5368709120", of a single byte.
            const qint64 lastByte = std::min(size, firstByte + m_options.copyPartSize) - 1;
            const QByteArray range =
                "bytes=" + QByteArray::number(firstByte) + "-" + QByteArray::number(lastByte);
            const HttpRequest request = emptyPayloadRequest(
                QStringLiteral("PUT"), bucket, dstKey,
                {{QStringLiteral("partNumber"), QString::number(partNumber)},
                 {QStringLiteral("uploadId"), uploadId}},
                {{"x-amz-copy-source", copySource}, {"x-amz-copy-source-range", range}});
            // Parts are numbered from 1 and gathered in rising order, as the completion needs
            // them, each with the ETag from its own answer.
            parts.append({partNumber, checkCopyAnswer(send(request, QByteArray()),
                                                      "remote.error.s3.multipart_failed")});
            firstByte = lastByte + 1;
            ++partNumber;
        } while (firstByte < size);
        // The new object appears under dstKey only through this call; the parts alone don't show
        // up in listings.
        completeMultipartUpload(bucket, dstKey, uploadId, parts);
    } catch (...) {
        // Parts of an unfinished upload stay stored until it is aborted, so each exception after
        // the start leads here, cancellation included.
        try {
            abortMultipartUpload(bucket, dstKey, uploadId);
        } catch (...) {
            // The failure that made us abort is the one worth reporting.
        }
        // The inner handler has ended, so this passes on the first exception with its type intact,
        // and renameDirectoryNow can tell a cancellation from a failed object.
        throw;
    }
}

QString S3RemoteFileSystem::createMultipartUpload(const QString& bucket, const QString& key)
{
    const HttpRequest request = emptyPayloadRequest(QStringLiteral("POST"), bucket, key,
                                                    {{QStringLiteral("uploads"), QString()}});
    const HttpResponse response = sendJudged(request, QByteArray());
    const std::optional<QString> uploadId =
        InitiateMultipartUploadXMLParser::parse(response.body).uploadId;
    // Without an id no part could be attached and nothing aborted, so such an answer counts as a
    // failure.
    if (!uploadId || uploadId->isEmpty())
        throw RemoteFileSystemError::other(localized("remote.error.s3.multipart_failed"));
    return *uploadId;
}

QByteArray S3RemoteFileSystem::completionDocument(const PartList& parts)
{
    // Lists the parts in the order given, without sorting. The ETags keep the quotes the server
    // sent.
    QByteArray document = "<CompleteMultipartUpload>";
    for (const auto& [number, etag] : parts)
        document += "<Part><PartNumber>" + QByteArray::number(number) + "</PartNumber><ETag>"
                    + etag.toUtf8() + "</ETag></Part>";
    document += "</CompleteMultipartUpload>";
    return document;
}

void S3RemoteFileSystem::completeMultipartUpload(const QString& bucket, const QString& key,
                                                 const QString& uploadId, const PartList& parts)
{
    // The same bytes are hashed and sent, because the signature covers the hash and a difference
    // would be refused.
    const QByteArray document = completionDocument(parts);
    const HttpRequest request = makeSignedRequest(QStringLiteral("POST"), bucket, key,
                                                  {{QStringLiteral("uploadId"), uploadId}},
                                                  AWSSignatureV4::sha256Hex(document), false, {});
    // Joining the parts can fail after a 200 status too, so the answer gets the same check as a
    // copy.
    checkCopyAnswer(send(request, document), "remote.error.s3.multipart_failed");
}

void S3RemoteFileSystem::abortMultipartUpload(const QString& bucket, const QString& key,
                                              const QString& uploadId)
{
    // With the upload id in the query, DELETE drops the unfinished upload and leaves an object
    // under that key alone.
    sendJudged(emptyPayloadRequest(QStringLiteral("DELETE"), bucket, key,
                                   {{QStringLiteral("uploadId"), uploadId}}));
}
