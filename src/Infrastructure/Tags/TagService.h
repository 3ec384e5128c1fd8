#pragma once

#include "Domain/Models/FileTag.h"
#include "Domain/Support/AppError.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <utility>

// Reads and writes the tags of items: the extended attribute
// "com.apple.metadata:_kMDItemUserTags", a binary property list holding one text per tag (a
// standard colour as its name, a line feed and its colour index), and beside it the freedesktop
// "user.xdg.tags" that other Linux tools use. Both are read (names from either, in that order) and
// both are written. Stateless; synchronous on the caller's thread.
//
// Adding or removing a tag rewrites only the entry it concerns: every other entry keeps its
// stored text. An item whose tags cannot be read (any failure but "no such attribute", or a value
// that is no list of texts) is never rewritten.
class TagService {
public:
    // Writes that failed for some items of a batch; the others were changed.
    class PartialFailure : public AppError {
    public:
        using Failure = std::pair<QUrl, std::exception_ptr>;
        explicit PartialFailure(QList<Failure> failures)
            : failures(std::move(failures))
        {
        }

        QList<Failure> failures;

        QString localizationKey() const override { return QStringLiteral("tags.error.partial"); }
        // "Failed for <n> item(s): <names>".
        QString description() const override;
    };

    // A tag list that cannot be stored (a name holding a NUL character).
    class EncodingError : public AppError {
    public:
        QString localizationKey() const override { return QStringLiteral("tags.error.encoding"); }
        QString description() const override;
    };

    // The item's tag names in stored order; empty when it has none or they cannot be read.
    QStringList tagNames(const QUrl& url) const;

    // Writes the whole list (standard colours with their index). Throws EncodingError or
    // ExtendedAttributeError.
    void setTagNames(const QStringList& names, const QUrl& url) const;

    // Give every item the tag unless it carries it already / take it off every item that carries
    // it. Throw PartialFailure when some items failed.
    void addTag(const FileTag& tag, const QList<QUrl>& urls) const;
    void removeTag(const FileTag& tag, const QList<QUrl>& urls) const;

    // Whether every item carries the tag; false for no items.
    bool allHaveTag(const FileTag& tag, const QList<QUrl>& urls) const;

    // Our stored entries followed by the freedesktop names they do not already hold (a standard
    // colour name gets its colour). The listing reads tags through it too.
    static QStringList mergedEntries(QStringList entries, const QStringList& xdgNames);

private:
    // The stored entries. Throws when they cannot be read; no attribute is an empty list.
    static QStringList storedEntries(const QUrl& url);
    static void writeEntries(const QStringList& entries, const QUrl& url);
    static QString entryFor(const QString& name);
    static QString matchKey(const QString& name);
    template <typename Change> static void changeEach(const QList<QUrl>& urls, Change change);
};
