#pragma once

#include "Domain/Models/PanelSearchScope.h"
#include "Domain/Models/SearchDateFilter.h"
#include "Domain/Models/SearchKindFilter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ModelContext;
class SmartFolder;

// The saved searches (smart folders) of the object store: listed in display order, added after
// the last. Main thread only; works on the main context it was given, which outlives it.
class SmartFolderRepository {
public:
    explicit SmartFolderRepository(ModelContext& context);

    // Every smart folder by `sortOrder`, then by `createdAt`; rows equal in both keep the
    // store's order. Throws ObjectStoreError when the rows cannot be read. O(n log n).
    QList<SmartFolder*> all() const;

    // Stores a new smart folder after the last one (largest `sortOrder` plus one; 0 in an empty
    // store or when the rows cannot be listed) and returns it. The query is kept as typed. Throws
    // ObjectStoreError when the save fails; the row then stays pending in the context.
    SmartFolder* add(const QString& name, const QString& query, PanelSearchScope scope,
                     const std::optional<QString>& scopePath, SearchKindFilter fileType,
                     const QString& fileTypeExtension, SearchDateFilter dateFilter,
                     const std::optional<QDateTime>& dateStart,
                     const std::optional<QDateTime>& dateEnd,
                     const std::optional<QDateTime>& dateOnDay);

private:
    ModelContext& m_context;
};
