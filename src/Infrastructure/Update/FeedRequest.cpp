#include "Infrastructure/Update/FeedRequest.h"

#include "Infrastructure/Platform/CurlLibrary.h"
#include "Infrastructure/Update/UpdateCheckError.h"

#include <QFile>

#include <memory>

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

} // namespace

FeedRequest::Response FeedRequest::get(const QUrl& url, const Options& options)
{
    if (url.scheme() != u"https")
        throw UpdateCheckError::network(QStringLiteral("the feed address is not an HTTPS URL"));
    const CurlLibrary* curl = CurlLibrary::get();
    if (!curl)
        throw UpdateCheckError::network(QStringLiteral("libcurl is not available"));

    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl->easyInit(), curl->easyCleanup);
    if (!handle)
        throw UpdateCheckError::network(QStringLiteral("libcurl could not start a request"));
    curl_slist* headers = curl->slistAppend(nullptr, "Accept: application/json");
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers,
                                                                        curl->slistFreeAll);
    const QByteArray address = url.toEncoded();
    const QByteArray caFile = QFile::encodeName(options.caFile);
    Download download;
    download.limit = options.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* h = handle.get();
    curl->easySetopt(h, CURLOPT_URL, address.constData());
    curl->easySetopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl->easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl->easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easySetopt(h, CURLOPT_MAXREDIRS, 5L);
    curl->easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl->easySetopt(h, CURLOPT_CAINFO, caFile.constData());
    curl->easySetopt(h, CURLOPT_HTTPHEADER, headerList.get());
    curl->easySetopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl->easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl->easySetopt(h, CURLOPT_WRITEDATA, &download);
    curl->easySetopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl->easyPerform(h);
    if (download.overLimit)
        throw UpdateCheckError::network(
            QStringLiteral("the answer is larger than %1 bytes").arg(options.maxBodyBytes));
    if (code != CURLE_OK) {
        const QString detail = errorText[0] ? QString::fromUtf8(errorText)
                                            : QString::fromUtf8(curl->easyStrerror(code));
        throw UpdateCheckError::network(detail);
    }
    Response response;
    curl->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &response.statusCode);
    response.body = std::move(download.body);
    return response;
}
