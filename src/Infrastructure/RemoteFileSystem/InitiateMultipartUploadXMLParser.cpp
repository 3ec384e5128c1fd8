/*
 * Takes the upload id from an XML answer as the walk reports closed elements; it stays absent when
 * no such element closes.
 */
#include "Infrastructure/RemoteFileSystem/InitiateMultipartUploadXMLParser.h"

#include "Infrastructure/RemoteFileSystem/S3XmlDocument.h"

InitiateMultipartUploadXMLParser InitiateMultipartUploadXMLParser::parse(const QByteArray& body)
{
    InitiateMultipartUploadXMLParser result;
    S3XmlDocument::walk(body, {.elementStarted = {},
                               .elementEnded = [&](const QString& name, const QString& sentText) {
                                   const QString text = sentText.trimmed();
                                   // An empty first id still counts as set, so a later one does
                                   // not replace it.
                                   if (name == u"UploadId" && !result.uploadId)
                                       result.uploadId = text;
                               }});
    return result;
}
