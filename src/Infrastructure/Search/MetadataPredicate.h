#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

class MetadataRecord;

// One condition of a metadata query, or an AND / OR of conditions: the predicate grammar the
// search engine builds from a search's text and filters, evaluated against each walked item.
// A plain value; equality compares the whole tree, so callers can check what was built.
struct MetadataPredicate {
    enum class Kind {
        // The display name contains `text`, ignoring case and diacritics.
        displayNameContains,
        // The item's content-type tree holds the identifier `text`.
        contentTypeTreeEquals,
        // The file name matches the pattern `text` ("*" any run, "?" one character), ignoring
        // case and diacritics.
        fileNameLike,
        // The content-change date is on or after / before `date`; an item without one fails.
        contentChangeOnOrAfter,
        contentChangeBefore,
        // The item carries at least one tag.
        hasUserTags,
        andOf,
        orOf,
    };

    Kind kind = Kind::andOf;
    QString text;
    QDateTime date;
    std::vector<MetadataPredicate> operands;

    static MetadataPredicate displayNameContains(const QString& text);
    static MetadataPredicate contentTypeTreeEquals(const QString& identifier);
    static MetadataPredicate fileNameLike(const QString& pattern);
    static MetadataPredicate contentChangeOnOrAfter(const QDateTime& bound);
    static MetadataPredicate contentChangeBefore(const QDateTime& bound);
    static MetadataPredicate hasUserTags();
    static MetadataPredicate andOf(std::vector<MetadataPredicate> operands);
    static MetadataPredicate orOf(std::vector<MetadataPredicate> operands);

    // Evaluates left to right and stops at the first operand that decides, so cheap conditions
    // put first spare the reads of later ones. Any thread.
    bool matches(MetadataRecord& record) const;

    bool operator==(const MetadataPredicate&) const = default;
};
