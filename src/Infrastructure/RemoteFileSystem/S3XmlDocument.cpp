/*
 * Turns an XML body into callbacks in document order, with a single text buffer shared by the
 * whole walk.
 */
#include "Infrastructure/RemoteFileSystem/S3XmlDocument.h"

#include <QXmlStreamReader>

namespace S3XmlDocument {

void walk(const QByteArray& body, const Handlers& handlers)
{
    QXmlStreamReader reader(body);
    // The text since the last element boundary, as a streaming parser hands it over.
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Text before a child element is dropped, so a parent's end gets only what follows its
            // last child: <a>x<b>y</b>z</a> reports b with "y", then a with "z".
            text.clear();
            if (handlers.elementStarted)
                handlers.elementStarted(reader.name().toString());
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (handlers.elementEnded)
                handlers.elementEnded(reader.name().toString(), text);
            text.clear();
            break;
        default:
            break;
        }
    }
}

} // namespace S3XmlDocument
