#include "Infrastructure/Search/SmartFolderRepository.h"

#include "Domain/Models/SmartFolder.h"
#include "Infrastructure/Persistence/ModelContext.h"

#include <algorithm>

SmartFolderRepository::SmartFolderRepository(ModelContext& context)
    : m_context(context)
{
}

QList<SmartFolder*> SmartFolderRepository::all() const
{
    QList<SmartFolder*> folders = m_context.fetch<SmartFolder>();
    std::stable_sort(folders.begin(), folders.end(),
                     [](const SmartFolder* left, const SmartFolder* right) {
                         if (left->sortOrder() != right->sortOrder())
                             return left->sortOrder() < right->sortOrder();
                         return left->createdAt() < right->createdAt();
                     });
    return folders;
}

SmartFolder* SmartFolderRepository::add(
    const QString& name, const QString& query, PanelSearchScope scope,
    const std::optional<QString>& scopePath, SearchKindFilter fileType,
    const QString& fileTypeExtension, SearchDateFilter dateFilter,
    const std::optional<QDateTime>& dateStart, const std::optional<QDateTime>& dateEnd,
    const std::optional<QDateTime>& dateOnDay)
{
    QList<SmartFolder*> existing;
    try {
        existing = all();
    } catch (const std::exception&) {
        // An unreadable list only costs the new row its place: it goes first.
    }
    qint64 sortOrder = 0;
    if (!existing.isEmpty()) {
        const auto last = std::max_element(existing.begin(), existing.end(),
                                           [](const SmartFolder* left, const SmartFolder* right) {
                                               return left->sortOrder() < right->sortOrder();
                                           });
        sortOrder = (*last)->sortOrder() + 1;
    }
    SmartFolder* folder = m_context.insert(
        std::make_unique<SmartFolder>(name, query, scope, scopePath, fileType, fileTypeExtension,
                                      dateFilter, dateStart, dateEnd, dateOnDay, sortOrder));
    m_context.save();
    return folder;
}
