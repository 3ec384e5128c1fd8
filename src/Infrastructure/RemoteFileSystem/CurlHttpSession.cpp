/*
 * Runs one blocking libcurl transfer per call. The public request methods each fill a `Transfer`
 * on the stack and hand it to `perform`, which sets up the shared easy handle, runs it and turns
 * the outcome into a response or an exception. While it runs, curl calls the static functions of
 * `Transfer` to move bytes and report progress. Cancelling only raises an atomic counter: the
 * progress callback compares it to stop a running transfer, and `perform` compares it to discard a
 * handle from before the cancellation.
 */
#include "Infrastructure/RemoteFileSystem/CurlHttpSession.h"

#include "Domain/Models/RemoteFileSystemError.h"
#include "Infrastructure/RemoteFileSystem/HttpTransportError.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// Error answers are small XML documents; anything beyond this is not worth keeping.
constexpr qsizetype maxErrorBodyBytes = 1024 * 1024;
constexpr long transferBufferBytes = 512 * 1024;

// Sessions may be created on several threads, and `call_once` makes the others wait until the
// global set-up is complete.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl copies each line but not the list itself, so this object has to live until
// `curl_easy_perform` has returned.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void append(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

} // namespace

// State of a single run. The pointers are borrowed from the caller of `send`, `download` or
// `upload`, which blocks until the run ends. Whether `downloadTarget`, `uploadSource` or `body` is
// set decides how bytes are routed.
struct CurlHttpSession::Transfer {
    CURL* handle = nullptr;
    const std::atomic<quint64>* generation = nullptr;
    quint64 startGeneration = 0;
    const std::optional<QByteArray>* body = nullptr;
    QIODevice* downloadTarget = nullptr;
    QIODevice* uploadSource = nullptr;
    qint64 uploadSize = 0;
    const Progress* progress = nullptr;
    qint64 lastReported = 0;
    bool successStatus = false;
    bool statusKnown = false;
    std::optional<QString> localWriteError;
    std::optional<qint64> maxCollected;
    bool tooLarge = false;
    QByteArray collected;

    bool isStreamingDownload()
    {
        // The status is asked for once, at the first body bytes, when curl has already read the
        // status line. It then decides for the whole body whether bytes go to the target or into
        // `collected`.
        if (!statusKnown) {
            long status = 0;
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            successStatus = status >= 200 && status <= 299;
            statusKnown = true;
        }
        return downloadTarget && successStatus;
    }

    // Returning a count other than the one offered makes curl abort the transfer. The reason is
    // stored first, because curl itself would report only a general write error.
    static size_t write(char* data, size_t size, size_t count, void* context)
    {
        auto* self = static_cast<Transfer*>(context);
        const qsizetype length = qsizetype(size * count);
        if (self->isStreamingDownload()) {
            if (self->downloadTarget->write(data, length) != length) {
                self->localWriteError = self->downloadTarget->errorString();
                return 0;
            }
        } else if (self->collected.size() < maxErrorBodyBytes || !self->downloadTarget) {
            // Tested before appending, so a body of exactly the limit passes: with a limit of 10
            // and 8 bytes held, 2 more are kept and 3 more abort. Only `send` sets this limit.
            if (self->maxCollected && self->collected.size() + length > *self->maxCollected) {
                self->tooLarge = true;
                return 0;
            }
            self->collected.append(data, length);
        }
        // Error bytes of a download beyond `maxErrorBodyBytes` are dropped but still counted as
        // taken, so the transfer ends normally and the status reaches the caller.
        return size_t(length);
    }

    static size_t read(char* buffer, size_t size, size_t count, void* context)
    {
        auto* self = static_cast<Transfer*>(context);
        const qint64 got = self->uploadSource->read(buffer, qint64(size * count));
        // A count of 0 tells curl that the source has ended, so a failed read needs the separate
        // abort value.
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }

    // curl calls this repeatedly during a transfer, also while no bytes move, so a cancellation is
    // noticed on a stalled connection too. A non-zero result ends the transfer with
    // CURLE_ABORTED_BY_CALLBACK.
    static int progressed(void* context, curl_off_t downloadTotal, curl_off_t downloaded,
                          curl_off_t uploadTotal, curl_off_t uploaded)
    {
        auto* self = static_cast<Transfer*>(context);
        if (self->generation->load() != self->startGeneration)
            return 1;
        if (!self->progress || !*self->progress)
            return 0;
        if (self->uploadSource) {
            self->report(uploaded, uploadTotal);
        } else if (self->downloadTarget && self->statusKnown && self->successStatus) {
            // Held back until `write` has seen a success status, so the bytes of an error answer
            // are not shown as download progress.
            self->report(downloaded, downloadTotal);
        }
        return 0;
    }

    void report(qint64 transferred, qint64 total)
    {
        // curl repeats its callback with unchanged counts. Only growth is passed on: 0, 100, 100,
        // 250 reports 100 and 250.
        if (transferred <= lastReported)
            return;
        lastReported = transferred;
        (*progress)(transferred, total > 0 ? std::optional<qint64>(total) : std::nullopt);
    }
};

CurlHttpSession::CurlHttpSession(std::optional<QString> caBundlePath)
    : m_caBundlePath(std::move(caBundlePath))
{
    initialiseCurlOnce();
}

CurlHttpSession::~CurlHttpSession()
{
    if (m_handle)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

void CurlHttpSession::cancelAll()
{
    // The handle is left alone here because curl does not allow one handle to be used from two
    // threads at once; the thread in `perform` drops it later.
    ++m_generation;
}

HttpResponse CurlHttpSession::send(const HttpRequest& request,
                                   const std::optional<QByteArray>& body)
{
    Transfer transfer;
    transfer.body = &body;
    transfer.maxCollected = request.maxBodyBytes;
    return perform(request, transfer);
}

HttpResponse CurlHttpSession::download(const HttpRequest& request, QIODevice& target,
                                       const Progress& progress)
{
    Transfer transfer;
    transfer.downloadTarget = &target;
    transfer.progress = &progress;
    return perform(request, transfer);
}

HttpResponse CurlHttpSession::upload(const HttpRequest& request, QIODevice& source, qint64 size,
                                     const Progress& progress)
{
    Transfer transfer;
    transfer.uploadSource = &source;
    transfer.uploadSize = size;
    transfer.progress = &progress;
    return perform(request, transfer);
}

HttpResponse CurlHttpSession::perform(const HttpRequest& request, Transfer& transfer)
{
    // Read once and used for both the handle and the transfer. A cancellation after this load
    // differs from `startGeneration` and stops this request; an earlier one only costs the old
    // handle, and the request runs on a new one.
    const quint64 generation = m_generation.load();
    // A cancellation drops the cached connections with the handle.
    if (m_handle && m_handleGeneration != generation) {
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
        m_handle = nullptr;
    }
    if (!m_handle) {
        m_handle = curl_easy_init();
        m_handleGeneration = generation;
    }
    if (!m_handle)
        throw HttpTransportError(HttpTransportError::Kind::other,
                                 QStringLiteral("curl_easy_init failed"));

    CURL* curl = static_cast<CURL*>(m_handle);
    // Clears the options of the previous request, such as NOBODY after a HEAD, but keeps open
    // connections for reuse.
    curl_easy_reset(curl);
    transfer.handle = curl;
    transfer.generation = &m_generation;
    transfer.startGeneration = generation;

    const QByteArray url = request.url();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Without this curl would shorten "/a/../b" to "/b", and a signature made over the encoded
    // path would no longer match.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // Keeps curl from using signals for time-outs, which are unsuitable in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caBundle = m_caBundlePath ? m_caBundlePath->toLocal8Bit() : QByteArray();
    if (m_caBundlePath)
        curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(request.idleTimeoutSeconds));
    // Together with the next option this fails a transfer that stays below 1 byte per second for
    // the idle time. There is no limit on the total time, so a slow but moving transfer goes on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(request.idleTimeoutSeconds));
    // Uploads read the file in blocks of this size. Over TLS a download still arrives one record
    // (at most 16 KiB) per write callback, whatever the buffer.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, transferBufferBytes);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, transferBufferBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line `progressed` would not run and
    // `cancelAll` could not stop a running request.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progressed);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    HeaderList headers;
    for (const auto& [name, value] : request.headers)
        headers.append(name + ": " + value);
    // No "Expect: 100-continue" round trip, and no form content type that nobody asked for.
    headers.append("Expect:");
    if (!request.header("Content-Type"))
        headers.append("Content-Type:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);

    const QByteArray method = request.method.toUtf8();
    // HEAD comes first because curl must be told not to wait for a body. In the branches below,
    // CUSTOMREQUEST changes only the method word; UPLOAD or POSTFIELDS decides how the body is
    // sent.
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (transfer.uploadSource) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Transfer::read);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.uploadSize));
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (transfer.body && transfer.body->has_value()) {
        // curl does not copy these bytes, so the caller's body must outlive the run. The explicit
        // size lets it contain zero bytes, and a body that is present but empty is sent with
        // length 0.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t((*transfer.body)->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, (*transfer.body)->constData());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const CURLcode code = curl_easy_perform(curl);
    // This and the size check come before the test of `code`, since both aborts also arrive there
    // as a curl error and would lose their own reason.
    if (transfer.localWriteError)
        throw RemoteFileSystemError::other(*transfer.localWriteError);
    if (transfer.tooLarge)
        throw HttpTransportError(
            HttpTransportError::Kind::tooLarge,
            QStringLiteral("The answer is larger than %1 bytes").arg(*transfer.maxCollected));
    // An HTTP status such as 404 is no curl error here; it is returned in the response.
    if (code != CURLE_OK) {
        QString message = QString::fromUtf8(curl_easy_strerror(code));
        if (errorBuffer[0])
            message += QStringLiteral(": ") + QString::fromUtf8(errorBuffer);
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            throw HttpTransportError(HttpTransportError::Kind::timedOut, message);
        case CURLE_COULDNT_RESOLVE_HOST:
            throw HttpTransportError(HttpTransportError::Kind::cannotFindHost, message);
        case CURLE_COULDNT_CONNECT:
            throw HttpTransportError(HttpTransportError::Kind::cannotConnectToHost, message);
        case CURLE_ABORTED_BY_CALLBACK:
            throw HttpTransportError(HttpTransportError::Kind::cancelled,
                                     QStringLiteral("cancelled"));
        default:
            throw HttpTransportError(HttpTransportError::Kind::other, message);
        }
    }

    HttpResponse response;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    response.body = std::move(transfer.collected);
    // The value stays -1 when the server announced no length, and `contentLength` is then not set.
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0)
        response.contentLength = qint64(length);
    return response;
}
