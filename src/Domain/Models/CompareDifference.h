#pragma once

#include <QString>

// One path that differs between two compared folders, and how. Identified by `relativePath`;
// equality and hashing take both fields, so one path with two kinds gives two values with the
// same identity. A plain value.
struct CompareDifference {
    enum class Kind {
        // The path exists only below the first folder.
        onlyInLeft,
        // The path exists only below the second folder.
        onlyInRight,
        // Both sides have the path as different kinds of entry (file, link, folder, other).
        typeMismatch,
        // Both sides have the same kind of entry and their contents or link targets differ.
        contentDiffers,
        // The path cannot be read on one of the sides.
        unreadable,
    };

    // The path below both roots, components joined by "/", no leading or trailing slash.
    QString relativePath;
    Kind kind = Kind::onlyInLeft;

    const QString& id() const { return relativePath; }

    bool operator==(const CompareDifference&) const = default;
};

// The label key the compare window shows for `kind` ("compare.kind.only_left", ...).
QString labelKey(CompareDifference::Kind kind);

size_t qHash(CompareDifference::Kind kind, size_t seed = 0) noexcept;
size_t qHash(const CompareDifference& difference, size_t seed = 0) noexcept;
