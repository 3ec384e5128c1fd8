#pragma once

#include <QSet>
#include <QString>

#include <optional>

// The type identifiers an item conforms to, standing in for the system's content-type tree: the
// item's MIME type with its ancestors and aliases, "public.item", "public.data" for files, and
// the uniform identifiers a search asks for ("public.image", "com.adobe.pdf", "public.folder"...)
// where the MIME type belongs to that kind. Decided by the name alone, never by the contents.
//
// Any thread; answers are cached per thread and MIME type, so a walk pays one hash lookup per
// item after the first of each type.
class ContentTypeTree {
public:
    ContentTypeTree() = delete;

    static const QSet<QString>& forItem(const QString& fileName, bool isDirectory);

    // The data type declared for files with this (lower-case, dot-less) extension; none when the
    // system knows no type for it (it would only make one up).
    static std::optional<QString> declaredType(const QString& extension);
};
