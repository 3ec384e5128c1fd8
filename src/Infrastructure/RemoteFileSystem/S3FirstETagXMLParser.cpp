/*
 * Takes the first ETag out of an S3 answer while walking its elements.
 */
#include "Infrastructure/RemoteFileSystem/S3FirstETagXMLParser.h"

#include "Infrastructure/RemoteFileSystem/S3XmlDocument.h"

S3FirstETagXMLParser S3FirstETagXMLParser::parse(const QByteArray& body)
{
    S3FirstETagXMLParser result;
    S3XmlDocument::walk(body, {.elementStarted = {},
                               .elementEnded = [&](const QString& name, const QString& sentText) {
                                   const QString text = sentText.trimmed();
                                   // An empty first element is kept as empty text, so callers must
                                   // check for that as well as for absence.
                                   if (name == u"ETag" && !result.etag)
                                       result.etag = text;
                               }});
    return result;
}
