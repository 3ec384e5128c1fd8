#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Walks an XML answer of S3 element by element, handing each element end with its name and its
// own text (trimmed of white space). Namespaces and nesting are not considered; a malformed or
// truncated document ends the walk early and what was seen until then counts. Any thread.
namespace S3XmlDocument {

struct Handlers {
    std::function<void(const QString& name)> elementStarted;
    std::function<void(const QString& name, const QString& trimmedText)> elementEnded;
};

void walk(const QByteArray& body, const Handlers& handlers);

} // namespace S3XmlDocument
