/*
 * Picks the error code and message out of an S3 answer by walking its elements and keeping the
 * first of each.
 */
#include "Infrastructure/RemoteFileSystem/S3ErrorXMLParser.h"

#include "Infrastructure/RemoteFileSystem/S3XmlDocument.h"

S3ErrorXMLParser S3ErrorXMLParser::parse(const QByteArray& body)
{
    S3ErrorXMLParser result;
    S3XmlDocument::walk(body, {.elementStarted = {},
                               .elementEnded = [&](const QString& name, const QString& sentText) {
                                   const QString text = sentText.trimmed();
                                   // An empty first "Code" counts as found, so a later one is
                                   // ignored.
                                   if (name == u"Code" && !result.code)
                                       result.code = text;
                                   else if (name == u"Message" && !result.message)
                                       result.message = text;
                               }});
    return result;
}
