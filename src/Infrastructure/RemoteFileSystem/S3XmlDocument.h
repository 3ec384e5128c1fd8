#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Walks an XML answer of S3 element by element, handing each element end with its name and its
// own text exactly as sent: object keys may begin or end with white space, so trimming is left to
// the fields that allow it. Namespaces and nesting are not considered; a malformed or
// truncated document ends the walk early and what was seen until then counts. Any thread.
namespace S3XmlDocument {

struct Handlers {
    std::function<void(const QString& name)> elementStarted;
    std::function<void(const QString& name, const QString& text)> elementEnded;
};

void walk(const QByteArray& body, const Handlers& handlers);

} // namespace S3XmlDocument
