#pragma once

#include "Infrastructure/Search/MetadataPredicate.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

// The metadata query of a search: a parallel walk of folder trees that tests every visible item
// (hidden items, named with a leading dot or listed in their folder's ".hidden", are neither
// tested nor entered, nor are the insides of application bundles; symbolic links are not followed)
// against a predicate, and keeps the first hits in display-name order (the standard name order)
// with the count of every hit.
//
// Blocking: call it from a worker. It starts one walker thread per core and returns when the
// trees are walked or `cancelled` is raised (checked before each folder), keeping at most
// `keepFirst` hits per walker in memory whatever the size of the trees.
class MetadataQuery {
public:
    struct Hit {
        QString displayName;
        QString path;
    };

    struct Gathered {
        // At most `keepFirst`, in display-name order (paths break ties).
        std::vector<Hit> firstHits;
        qint64 hitCount = 0;
    };

    MetadataQuery() = delete;

    static Gathered gather(const QStringList& scopes, const MetadataPredicate& predicate,
                           qsizetype keepFirst, const std::atomic<bool>& cancelled);
};
