/*
 * Signs a request by reducing it to one canonical text, hashing that text, and signing the hash
 * together with date and scope under a key derived from the secret. `sign` first writes the
 * headers it is about to cover, then collects, sorts and joins them, so signing has to come after
 * the last change to path, query, method or signed headers. The static helpers hold the canonical
 * forms and the digests and keep no state.
 */
#include "Infrastructure/RemoteFileSystem/AWSSignatureV4.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>

namespace {

using HeaderPair = QPair<QByteArray, QByteArray>;

// Expects a name already in lower case, as `sign` passes it. "host" is not matched, so the pair
// that `sign` builds itself stays the only one.
bool isSignedExtraHeader(const QByteArray& lowerName)
{
    return lowerName.startsWith("x-amz-") || lowerName == "range" || lowerName == "content-type"
           || lowerName == "content-md5";
}

// Blanks other than line breaks: the ordinary space, tab and the Unicode space separators.
bool isTrimmedBlank(char32_t c)
{
    return c == u'\t' || QChar::category(c) == QChar::Separator_Space;
}

} // namespace

void AWSSignatureV4::sign(HttpRequest& request, const QString& payloadHash,
                          const QDateTime& date) const
{
    if (request.host.isEmpty())
        return;

    QByteArray hostValue = request.host.toUtf8();
    // A port that is the scheme's default is left out: https with 443 gives "example.com", https
    // with 8443 gives "example.com:8443". The same value is sent and signed.
    if (request.port) {
        const QString scheme = request.scheme.toLower();
        const bool defaultPort = (scheme == u"https" && *request.port == 443)
                                 || (scheme == u"http" && *request.port == 80);
        if (!defaultPort)
            hostValue += ":" + QByteArray::number(*request.port);
    }

    // Both strings come from one UTC instant, so the day in the scope agrees with x-amz-date. For
    // 23:30 on 5 March 2024 at UTC-2 they are 20240306T013000Z and 20240306.
    const QDateTime utc = date.toUTC();
    const QByteArray amzDate = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    const QByteArray dateStamp = utc.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray hash = payloadHash.toUtf8();

    request.setHeader("Host", hostValue);
    request.setHeader("x-amz-date", amzDate);
    request.setHeader("x-amz-content-sha256", hash);

    const QByteArray method =
        request.method.isEmpty() ? QByteArray("GET") : request.method.toUtf8();

    QList<HeaderPair> pairs{
        {"host", hostValue}, {"x-amz-content-sha256", hash}, {"x-amz-date", amzDate}};
    for (const auto& [name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        // The `setHeader` calls above have put these two into the request, and `pairs` already
        // starts with them; without the skip they would be signed twice.
        if (lower == "x-amz-date" || lower == "x-amz-content-sha256")
            continue;
        if (isSignedExtraHeader(lower))
            pairs.append({lower, value});
    }
    // The canonical form needs the names in byte order. The loop below fills both the header block
    // and the name list from this one order, so the two agree.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const HeaderPair& a, const HeaderPair& b) { return a.first < b.first; });

    QByteArray canonicalHeaders;
    QByteArrayList names;
    for (const auto& [name, value] : pairs) {
        canonicalHeaders += name + ":" + trimHeaderValue(value) + "\n";
        names.append(name);
    }
    const QByteArray signedHeaders = names.join(';');

    // `canonicalHeaders` ends with its own line break, so the join leaves the empty line that the
    // format requires before the signed names.
    const QByteArray canonicalRequest =
        QByteArrayList{
            method,           canonicalURI(request), canonicalQueryString(request.encodedQuery),
            canonicalHeaders, signedHeaders,         hash}
            .join('\n');

    const QByteArray scope =
        dateStamp + "/" + region.toUtf8() + "/" + service.toUtf8() + "/aws4_request";
    const QByteArray stringToSign =
        QByteArrayList{"AWS4-HMAC-SHA256", amzDate, scope, sha256Hex(canonicalRequest).toLatin1()}
            .join('\n');

    // Each raw digest is the key of the next step, so the key is bound to the same day, region and
    // service as `scope`. Only the final signature is turned into hex.
    const QByteArray kDate = hmac("AWS4" + secretAccessKey.toUtf8(), dateStamp);
    const QByteArray kRegion = hmac(kDate, region.toUtf8());
    const QByteArray kService = hmac(kRegion, service.toUtf8());
    const QByteArray kSigning = hmac(kService, "aws4_request");
    const QString signature = hmacHex(kSigning, stringToSign);

    request.setHeader("Authorization", "AWS4-HMAC-SHA256 Credential=" + accessKeyID.toUtf8() + "/"
                                           + scope + ", SignedHeaders=" + signedHeaders
                                           + ", Signature=" + signature.toLatin1());
}

QByteArray AWSSignatureV4::canonicalURI(const HttpRequest& request)
{
    return request.encodedPath.isEmpty() ? QByteArray("/") : request.encodedPath;
}

QByteArray AWSSignatureV4::canonicalQueryString(const QByteArray& encodedQuery)
{
    // Splitting an empty query would give one empty piece and so the text "=".
    if (encodedQuery.isEmpty())
        return {};
    QList<HeaderPair> pairs;
    for (const QByteArray& piece : encodedQuery.split('&')) {
        // Only the first "=" separates, so "k=a=b" has the value "a=b". A piece without one gets
        // an empty value: "b=2&acl&a=1" becomes "a=1&acl=&b=2".
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0)
            pairs.append({piece, {}});
        else
            pairs.append({piece.left(equals), piece.mid(equals + 1)});
    }
    std::sort(pairs.begin(), pairs.end());
    QByteArrayList joined;
    for (const auto& [name, value] : pairs)
        joined.append(name + "=" + value);
    return joined.join('&');
}

QByteArray AWSSignatureV4::trimHeaderValue(const QByteArray& value)
{
    const QString text = QString::fromUtf8(value);
    const QList<uint> codePoints = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codePoints.size();
    while (begin < end && isTrimmedBlank(codePoints[begin]))
        ++begin;
    while (end > begin && isTrimmedBlank(codePoints[end - 1]))
        --end;

    QString result;
    bool previousWasSpace = false;
    for (qsizetype i = begin; i < end; ++i) {
        const char32_t c = codePoints[i];
        // Only the ordinary space is collapsed; a tab between two words stays. "  a   b " becomes
        // "a b".
        if (c == U' ' && previousWasSpace)
            continue;
        previousWasSpace = c == U' ';
        result += QString::fromUcs4(&c, 1);
    }
    return result.toUtf8();
}

QString AWSSignatureV4::hmacHex(const QByteArray& key, const QByteArray& data)
{
    return QString::fromLatin1(hmac(key, data).toHex());
}

QString AWSSignatureV4::sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QByteArray AWSSignatureV4::hmac(const QByteArray& key, const QByteArray& data)
{
    // Qt takes the message first and the key second, the reverse of this function's parameters.
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}
