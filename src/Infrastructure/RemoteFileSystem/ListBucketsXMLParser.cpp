/*
 * Collects buckets by tracking whether the walk is inside a Bucket element. The start handler
 * clears the pending name and date, and the end handler fills them from closing children and
 * appends the entry once the bucket itself closes. Both handlers share this state through
 * parse()'s local variables.
 */
#include "Infrastructure/RemoteFileSystem/ListBucketsXMLParser.h"

#include "Infrastructure/RemoteFileSystem/S3Date.h"
#include "Infrastructure/RemoteFileSystem/S3XmlDocument.h"

ListBucketsXMLParser ListBucketsXMLParser::parse(const QByteArray& body)
{
    ListBucketsXMLParser result;
    bool inBucket = false;
    std::optional<QString> currentName;
    std::optional<QDateTime> currentDate;
    S3XmlDocument::walk(body, {.elementStarted =
                                   [&](const QString& name) {
                                       if (name == u"Bucket") {
                                           inBucket = true;
                                           // Keeps one bucket's values out of the next: after a
                                           // dated "a", an undated "b" must not inherit the date.
                                           currentName.reset();
                                           currentDate.reset();
                                       }
                                   },
                               .elementEnded =
                                   [&](const QString& name, const QString& sentText) {
                                       const QString text = sentText.trimmed();
                                       // A Name that closes outside a bucket must not become a
                                       // bucket's name.
                                       if (!inBucket)
                                           return;
                                       if (name == u"Name") {
                                           currentName = text;
                                       } else if (name == u"CreationDate") {
                                           currentDate = S3Date::parse(text);
                                       } else if (name == u"Bucket") {
                                           // The date may still be absent here; a missing name
                                           // alone drops the bucket.
                                           if (currentName && !currentName->isEmpty())
                                               result.buckets.append({*currentName, currentDate});
                                           inBucket = false;
                                       }
                                   }});
    return result;
}
