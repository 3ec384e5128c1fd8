#include "Infrastructure/Update/FeedRequest.h"

#include "Infrastructure/Update/UpdateCheckError.h"

#include <QFile>
#include <QMutex>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

struct Download {
    QByteArray body;
    qint64 limit = 0;
    bool overLimit = false;
};

size_t collect(char* data, size_t size, size_t count, void* context)
{
    auto* download = static_cast<Download*>(context);
    const size_t bytes = size * count;
    if (download->body.size() + static_cast<qint64>(bytes) > download->limit) {
        download->overLimit = true;
        return 0; // makes libcurl stop with a write error
    }
    download->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QMutex& transportMutex()
{
    static QMutex mutex;
    return mutex;
}

FeedRequest::Transport& installedTransport()
{
    static FeedRequest::Transport transport;
    return transport;
}

} // namespace

void FeedRequest::setTransport(Transport transport)
{
    QMutexLocker lock(&transportMutex());
    installedTransport() = std::move(transport);
}

FeedRequest::Response FeedRequest::get(const QUrl& url, const Options& options)
{
    if (url.scheme() != u"https" || url.host().isEmpty())
        throw UpdateCheckError::network(QStringLiteral("the feed address is not an HTTPS URL"));
    Transport transport;
    {
        QMutexLocker lock(&transportMutex());
        transport = installedTransport();
    }
    return transport ? transport(url, options) : fetch(url, options);
}

FeedRequest::Response FeedRequest::fetch(const QUrl& url, const Options& options)
{
    initialiseCurlOnce();
    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        throw UpdateCheckError::network(QStringLiteral("libcurl could not start a request"));
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers,
                                                                        curl_slist_free_all);
    const QByteArray address = url.toEncoded();
    const QByteArray caFile = QFile::encodeName(options.caFile);
    Download download;
    download.limit = options.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(h);
    if (download.overLimit)
        throw UpdateCheckError::network(
            QStringLiteral("the answer is larger than %1 bytes").arg(options.maxBodyBytes));
    if (code != CURLE_OK) {
        const QString detail = errorText[0] ? QString::fromUtf8(errorText)
                                            : QString::fromUtf8(curl_easy_strerror(code));
        throw UpdateCheckError::network(detail);
    }
    Response response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.statusCode);
    response.body = std::move(download.body);
    return response;
}
