#include "Infrastructure/RemoteFileSystem/AWSSignatureV4.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QString emptyPayloadHash =
    QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

AWSSignatureV4 exampleSigner()
{
    return {QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
            QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"), QStringLiteral("us-east-1"),
            QStringLiteral("s3")};
}

QDateTime exampleDate()
{
    return QDateTime(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC);
}

HttpRequest request(const QByteArray& path, const QByteArray& query = {})
{
    HttpRequest r;
    r.host = QStringLiteral("examplebucket.s3.amazonaws.com");
    r.encodedPath = path;
    r.encodedQuery = query;
    return r;
}

QByteArray signedHeadersOf(const HttpRequest& r)
{
    const QByteArray authorization = r.header("Authorization").value_or(QByteArray());
    const qsizetype begin = authorization.indexOf("SignedHeaders=") + 14;
    return authorization.mid(begin, authorization.indexOf(',', begin) - begin);
}

} // namespace

// The published examples of the S3 documentation for header-based signing.
TEST(AWSSignatureV4Test, MatchesPublishedExamples)
{
    struct Case {
        const char* name;
        QByteArray path;
        QByteArray query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray signedHeaders;
        QByteArray signature;
    };
    const Case cases[] = {
        {"GET object",
         "/test.txt",
         "",
         {{"Range", "bytes=0-9"}},
         "host;range;x-amz-content-sha256;x-amz-date",
         "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
        {"GET bucket lifecycle",
         "/",
         "lifecycle",
         {},
         "host;x-amz-content-sha256;x-amz-date",
         "fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543"},
        {"GET bucket listing",
         "/",
         "max-keys=2&prefix=J",
         {},
         "host;x-amz-content-sha256;x-amz-date",
         "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7"},
    };
    for (const Case& c : cases) {
        HttpRequest r = request(c.path, c.query);
        for (const auto& [name, value] : c.headers)
            r.setHeader(name, value);
        exampleSigner().sign(r, emptyPayloadHash, exampleDate());
        EXPECT_EQ(r.header("Authorization").value_or(""),
                  "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/"
                  "aws4_request, SignedHeaders="
                      + c.signedHeaders + ", Signature=" + c.signature)
            << c.name;
        EXPECT_EQ(r.header("x-amz-date").value_or(""), "20130524T000000Z") << c.name;
        EXPECT_EQ(r.header("x-amz-content-sha256").value_or(""), emptyPayloadHash.toLatin1());
        EXPECT_EQ(r.header("Host").value_or(""), "examplebucket.s3.amazonaws.com");
    }
}

TEST(AWSSignatureV4Test, HostValueOmitsOnlyTheSchemeDefaultPort)
{
    struct Case {
        QString scheme;
        std::optional<int> port;
        QByteArray host;
    };
    const Case cases[] = {
        {"https", 443, "h.example"},    {"http", 80, "h.example"},
        {"http", 443, "h.example:443"}, {"https", 9000, "h.example:9000"},
        {"HTTPS", 443, "h.example"},    {"https", {}, "h.example"},
    };
    for (const Case& c : cases) {
        HttpRequest r;
        r.scheme = c.scheme;
        r.host = QStringLiteral("h.example");
        r.port = c.port;
        exampleSigner().sign(r, emptyPayloadHash, exampleDate());
        EXPECT_EQ(r.header("Host").value_or(""), c.host) << c.scheme.toStdString();
    }
}

TEST(AWSSignatureV4Test, RequestWithoutHostStaysUnsigned)
{
    HttpRequest r;
    exampleSigner().sign(r, emptyPayloadHash, exampleDate());
    EXPECT_TRUE(r.headers.isEmpty());
}

TEST(AWSSignatureV4Test, CanonicalPathIsTakenAsEncoded)
{
    EXPECT_EQ(AWSSignatureV4::canonicalURI(request("")), "/");
    EXPECT_EQ(AWSSignatureV4::canonicalURI(request("/b/a%2Fb/./c%20d")), "/b/a%2Fb/./c%20d");
}

TEST(AWSSignatureV4Test, CanonicalQuerySortsByNameThenValue)
{
    const struct {
        QByteArray query;
        QByteArray canonical;
    } cases[] = {
        {"prefix=a%2F&list-type=2&delimiter=%2F", "delimiter=%2F&list-type=2&prefix=a%2F"},
        {"a=2&a=1", "a=1&a=2"},
        {"uploads", "uploads="},
        {"b=1&&a=2", "=&a=2&b=1"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AWSSignatureV4::canonicalQueryString(c.query), c.canonical) << c.query.data();
}

TEST(AWSSignatureV4Test, SignsAmzAndContentHeadersInNameOrder)
{
    HttpRequest r = request("/b/k");
    r.setHeader("x-amz-copy-source", "/b/src");
    r.setHeader("Range", "bytes=0-1");
    r.setHeader("Content-Type", "text/plain");
    r.setHeader("Content-Length", "0");
    r.setHeader("Accept", "*/*");
    exampleSigner().sign(r, emptyPayloadHash, exampleDate());
    EXPECT_EQ(signedHeadersOf(r),
              "content-type;host;range;x-amz-content-sha256;x-amz-copy-source;x-amz-date");
}

TEST(AWSSignatureV4Test, HeaderValuesAreTrimmedAndSpaceRunsJoined)
{
    EXPECT_EQ(AWSSignatureV4::trimHeaderValue("  a   b\t\tc \t"), "a b\t\tc");
    EXPECT_EQ(AWSSignatureV4::trimHeaderValue("\xC2\xA0x\xC2\xA0"), "x");
}

TEST(AWSSignatureV4Test, ResigningReplacesHeadersAndDateChangesSignature)
{
    HttpRequest r = request("/test.txt");
    exampleSigner().sign(r, emptyPayloadHash, exampleDate());
    const QByteArray first = r.header("Authorization").value_or("");
    exampleSigner().sign(r, emptyPayloadHash, exampleDate());
    EXPECT_EQ(r.header("Authorization").value_or(""), first);
    EXPECT_EQ(r.headers.size(), 4);

    // Local time zones do not move the date stamp: 23:30 at UTC-5 is the next day in UTC.
    const QDateTime evening(QDate(2013, 5, 24), QTime(23, 30), QTimeZone(-5 * 3600));
    exampleSigner().sign(r, emptyPayloadHash, evening);
    EXPECT_EQ(r.header("x-amz-date").value_or(""), "20130525T043000Z");
    EXPECT_TRUE(r.header("Authorization").value_or("").contains("/20130525/us-east-1/"));
    EXPECT_NE(r.header("Authorization").value_or(""), first);
}

TEST(AWSSignatureV4Test, DigestsAreLowerCaseHex)
{
    EXPECT_EQ(AWSSignatureV4::sha256Hex({}), emptyPayloadHash);
    EXPECT_EQ(AWSSignatureV4::hmacHex("key", "The quick brown fox jumps over the lazy dog"),
              "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
}
