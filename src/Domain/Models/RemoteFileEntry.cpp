#include "Domain/Models/RemoteFileEntry.h"

size_t qHash(const RemoteFileEntry& entry, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, entry.path);
    seed = combine(seed, entry.name);
    seed = combine(seed, entry.isDirectory);
    // An absent value hashes apart from every present one, as equality tells them apart.
    seed = combine(seed, entry.size.has_value());
    if (entry.size)
        seed = combine(seed, *entry.size);
    seed = combine(seed, entry.modifiedAt.has_value());
    if (entry.modifiedAt)
        seed = combine(seed, entry.modifiedAt->toMSecsSinceEpoch());
    return seed;
}
