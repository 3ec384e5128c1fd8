#include "Infrastructure/RemoteFileSystem/S3RemoteFileSystem.h"

#include "S3TestClient.h"

#include <gtest/gtest.h>

using S3TestClient::await;
using Endpoint = S3RemoteFileSystem::Endpoint;
using ParsedPath = S3RemoteFileSystem::ParsedPath;

TEST(S3AddressingTest, EndpointTextGivesHostAndPort)
{
    const struct {
        std::optional<QString> text;
        Endpoint expected;
    } cases[] = {
        {std::nullopt, {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("http://10.0.0.5:9000/some/path"), {QStringLiteral("10.0.0.5"), 9000}},
        {QStringLiteral(" 10.0.0.7 "), {QStringLiteral("10.0.0.7"), std::nullopt}},
        {QStringLiteral("minio.local:abc"), {QStringLiteral("minio.local:abc"), std::nullopt}},
        {QStringLiteral(":9000"), {std::nullopt, 9000}},
        {QStringLiteral("host:+81"), {QStringLiteral("host"), 81}},
        {QStringLiteral("host:"), {QStringLiteral("host:"), std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S3RemoteFileSystem::normalizeEndpoint(c.text), c.expected)
            << c.text.value_or("<none>").toStdString();
}

TEST(S3AddressingTest, PathsSplitIntoBucketAndKey)
{
    const struct {
        QString path;
        ParsedPath expected;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("///"), {}},
        {QStringLiteral("bucket"), {QStringLiteral("bucket"), QString()}},
        {QStringLiteral("/b/"), {QStringLiteral("b"), QString()}},
        {QStringLiteral("/b/x/"), {QStringLiteral("b"), QStringLiteral("x/")}},
        {QStringLiteral("//b/a//c"), {QStringLiteral("b"), QStringLiteral("a//c")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S3RemoteFileSystem::parse(c.path), c.expected) << c.path.toStdString();
}

TEST(S3AddressingTest, KeysAreEncodedPerSegment)
{
    EXPECT_EQ(S3RemoteFileSystem::encodeKeyPath(QStringLiteral("a b/c+d.txt")), "a%20b/c%2Bd.txt");
    EXPECT_EQ(S3RemoteFileSystem::encodeKeyPath(QStringLiteral("x//y/")), "x//y/");
    EXPECT_EQ(S3RemoteFileSystem::encodeKeyPath(QStringLiteral("ü~-_.*")), "%C3%BC~-_.%2A");
}

TEST(S3AddressingTest, SignedRequestUsesHttpsAndEncodedQuery)
{
    S3RemoteFileSystem client(QStringLiteral("AK"), QStringLiteral("SK"), QStringLiteral("  "), {},
                              {}, QStringLiteral("http://10.0.0.5:9000"), {});
    EXPECT_EQ(client.region(), QStringLiteral("us-east-1"));
    const HttpRequest request =
        client.makeSignedRequest(QStringLiteral("GET"), QStringLiteral("x"), {},
                                 {{QStringLiteral("prefix"), QStringLiteral("a/b c")},
                                  {QStringLiteral("uploads"), QString()}},
                                 QStringLiteral("hash"), false, {});
    EXPECT_EQ(request.url(), "https://10.0.0.5:9000/x?prefix=a%2Fb%20c&uploads=");
    EXPECT_EQ(request.idleTimeoutSeconds, 60);
    EXPECT_TRUE(
        request.header("Authorization").value_or("").contains("/us-east-1/s3/aws4_request"));

    S3RemoteFileSystem aws(QStringLiteral("AK"), QStringLiteral("SK"), QStringLiteral("eu-west-3"),
                           {}, {}, std::nullopt, {});
    EXPECT_EQ(aws.host(), QStringLiteral("s3.eu-west-3.amazonaws.com"));
    EXPECT_EQ(aws.makeSignedRequest(QStringLiteral("GET"), std::nullopt, {}, {},
                                    QStringLiteral("h"), false, {})
                  .url(),
              "https://s3.eu-west-3.amazonaws.com/");
}

TEST(S3AddressingTest, ARegionThatIsNoHostNameLabelIsRefusedBeforeSigning)
{
    for (const QString& region : {QStringLiteral("evil.example/x"), QStringLiteral("eu west"),
                                  QStringLiteral("EU-WEST-1"), QStringLiteral("a:1@b")}) {
        S3RemoteFileSystem aws(QStringLiteral("AK"), QStringLiteral("SK"), region, {}, {},
                               std::nullopt, {});
        EXPECT_THROW(aws.makeSignedRequest(QStringLiteral("GET"), std::nullopt, {}, {},
                                           QStringLiteral("h"), false, {}),
                     RemoteFileSystemError)
            << region.toStdString();
    }
    // With an endpoint of its own the region only names the signing scope.
    S3RemoteFileSystem custom(QStringLiteral("AK"), QStringLiteral("SK"), QStringLiteral("Garage"),
                              {}, {}, QStringLiteral("10.0.0.5:9000"), {});
    EXPECT_NO_THROW(custom.makeSignedRequest(QStringLiteral("GET"), std::nullopt, {}, {},
                                             QStringLiteral("h"), false, {}));
}

TEST(S3AddressingTest, HomeDirectoryFollowsBucketAndStartPrefix)
{
    const struct {
        QString bucket;
        QString prefix;
        QString home;
    } cases[] = {
        {{}, QStringLiteral("ignored"), QStringLiteral("/")},
        {QStringLiteral(" photos "), {}, QStringLiteral("/photos")},
        {QStringLiteral("photos"), QStringLiteral("//2024/may"),
         QStringLiteral("/photos/2024/may/")},
        {QStringLiteral("photos"), QStringLiteral("2024/"), QStringLiteral("/photos/2024/")},
    };
    for (const auto& c : cases) {
        S3RemoteFileSystem client(QStringLiteral("AK"), QStringLiteral("SK"), {}, c.bucket,
                                  c.prefix, std::nullopt, {});
        EXPECT_EQ(await(client.homeDirectory()), c.home) << c.bucket.toStdString();
    }
}

TEST(S3AddressingTest, DisconnectOfAnIdleClientCompletes)
{
    S3RemoteFileSystem client(QStringLiteral("AK"), QStringLiteral("SK"), {}, {}, {}, std::nullopt,
                              {});
    await(client.disconnect());
}
