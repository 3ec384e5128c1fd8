#include "Infrastructure/RemoteFileSystem/InitiateMultipartUploadXMLParser.h"
#include "Infrastructure/RemoteFileSystem/ListBucketsXMLParser.h"
#include "Infrastructure/RemoteFileSystem/ListObjectsV2XMLParser.h"
#include "Infrastructure/RemoteFileSystem/S3Date.h"
#include "Infrastructure/RemoteFileSystem/S3ErrorXMLParser.h"
#include "Infrastructure/RemoteFileSystem/S3FirstETagXMLParser.h"

#include <gtest/gtest.h>

TEST(S3XmlParsersTest, ObjectListingReadsObjectsPrefixesAndPaging)
{
    const QByteArray body = R"(<?xml version="1.0"?>
<ListBucketResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/">
  <Prefix>f/</Prefix>
  <IsTruncated>true</IsTruncated>
  <NextContinuationToken> tok </NextContinuationToken>
  <Contents><Key>  f/a.txt
  </Key><Size>12</Size><LastModified>2024-05-01T10:00:00.123Z</LastModified></Contents>
  <Contents><Key>f/b.txt</Key><Size>abc</Size><LastModified>2024-05-01T10:00:00Z</LastModified></Contents>
  <Contents><Size>3</Size></Contents>
  <CommonPrefixes><Prefix>f/sub/</Prefix></CommonPrefixes>
  <CommonPrefixes><Prefix>f/ spaced /</Prefix></CommonPrefixes>
  <CommonPrefixes><Prefix></Prefix></CommonPrefixes>
</ListBucketResult>)";
    const ListObjectsV2XMLParser page = ListObjectsV2XMLParser::parse(body);
    ASSERT_EQ(page.contents.size(), 2);
    // Keys are taken exactly as sent: blanks and line breaks are legal in them.
    EXPECT_EQ(page.contents[0].key, QStringLiteral("  f/a.txt\n  "));
    EXPECT_EQ(page.contents[0].size, 12);
    EXPECT_EQ(page.contents[0].lastModified,
              QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::UTC));
    EXPECT_EQ(page.contents[1].size, std::nullopt);
    EXPECT_EQ(page.contents[1].lastModified, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(page.commonPrefixes,
              (QList<QString>{QStringLiteral("f/sub/"), QStringLiteral("f/ spaced /")}));
    EXPECT_TRUE(page.isTruncated);
    EXPECT_EQ(page.nextContinuationToken, QStringLiteral("tok"));

    EXPECT_FALSE(
        ListObjectsV2XMLParser::parse("<r><IsTruncated>True</IsTruncated></r>").isTruncated);
    // A damaged document keeps what came before the damage.
    const ListObjectsV2XMLParser damaged =
        ListObjectsV2XMLParser::parse("<r><Contents><Key>k</Key></Contents><Contents><Key>j</Ke");
    ASSERT_EQ(damaged.contents.size(), 1);
    EXPECT_EQ(damaged.contents[0].key, QStringLiteral("k"));
}

TEST(S3XmlParsersTest, BucketListKeepsDocumentOrderAndDropsNamelessBuckets)
{
    const ListBucketsXMLParser parsed = ListBucketsXMLParser::parse(
        "<ListAllMyBucketsResult><Owner><ID>1</ID><DisplayName>me</DisplayName></Owner><Buckets>"
        "<Bucket><Name>zeta</Name><CreationDate>2020-01-02T03:04:05.000Z</CreationDate></Bucket>"
        "<Bucket><CreationDate>2020-01-02T03:04:05Z</CreationDate></Bucket>"
        "<Bucket><Name>alpha</Name><CreationDate>yesterday</CreationDate></Bucket>"
        "</Buckets></ListAllMyBucketsResult>");
    const QList<ListBucketsXMLParser::Bucket> expected{
        {QStringLiteral("zeta"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {QStringLiteral("alpha"), std::nullopt}};
    EXPECT_EQ(parsed.buckets, expected);
}

TEST(S3XmlParsersTest, SmallDocumentsYieldTheirFirstValues)
{
    const S3ErrorXMLParser error = S3ErrorXMLParser::parse(
        "<Error><Code>NoSuchKey</Code><Message> gone </Message><Code>Other</Code></Error>");
    EXPECT_EQ(error.code, QStringLiteral("NoSuchKey"));
    EXPECT_EQ(error.message, QStringLiteral("gone"));
    EXPECT_EQ(S3ErrorXMLParser::parse("not xml at all").code, std::nullopt);

    EXPECT_EQ(S3FirstETagXMLParser::parse("<R><ETag>&quot;a&quot;</ETag><ETag>b</ETag></R>").etag,
              QStringLiteral("\"a\""));
    EXPECT_EQ(
        InitiateMultipartUploadXMLParser::parse("<InitiateMultipartUploadResult><UploadId> id-1 "
                                                "</UploadId></InitiateMultipartUploadResult>")
            .uploadId,
        QStringLiteral("id-1"));
}

TEST(S3XmlParsersTest, DatesNeedAFullInternetDateTime)
{
    EXPECT_EQ(S3Date::parse(QStringLiteral(" 2024-05-01T10:00:00+02:00 ")),
              QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(S3Date::parse(QStringLiteral("2024-05-01T10:00:00")), std::nullopt);
    EXPECT_EQ(S3Date::parse(QStringLiteral("2024-05-01")), std::nullopt);
    EXPECT_EQ(S3Date::parse(QString()), std::nullopt);
}
