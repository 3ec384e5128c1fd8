/*
 * Gives each kind of difference its label key, and hashes kinds and whole differences.
 */
#include "Domain/Models/CompareDifference.h"

#include <QHashFunctions>

QString labelKey(CompareDifference::Kind kind)
{
    switch (kind) {
    case CompareDifference::Kind::onlyInLeft: return QStringLiteral("compare.kind.only_left");
    case CompareDifference::Kind::onlyInRight: return QStringLiteral("compare.kind.only_right");
    case CompareDifference::Kind::typeMismatch: return QStringLiteral("compare.kind.type_mismatch");
    case CompareDifference::Kind::contentDiffers:
        return QStringLiteral("compare.kind.content_differs");
    case CompareDifference::Kind::unreadable: return QStringLiteral("compare.kind.unreadable");
    }
    // Reached only by a value outside the enum, which gets an empty key.
    return {};
}

size_t qHash(CompareDifference::Kind kind, size_t seed) noexcept
{
    // The cast selects the integer overload; passing `kind` itself would call this function again
    // without end.
    return ::qHash(static_cast<int>(kind), seed);
}

size_t qHash(const CompareDifference& difference, size_t seed) noexcept
{
    return qHashMulti(seed, difference.relativePath, difference.kind);
}
