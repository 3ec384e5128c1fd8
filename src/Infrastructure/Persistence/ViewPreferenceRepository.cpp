/*
 * Finds and changes the stored view settings of a folder. The public setters differ only in the
 * small change they hand to upsert, which finds or makes the row, applies the change, stamps the
 * time and saves. Lookup and creation both take their key from folderKey, so a row made here is
 * found again by the next call.
 */
#include "Infrastructure/Persistence/ViewPreferenceRepository.h"

#include "Domain/Models/FolderViewPreference.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Persistence/ObjectStoreError.h"

#include <QDateTime>
#include <QDir>

#include <memory>

ViewPreferenceRepository::ViewPreferenceRepository(ModelContext& context, QObject* parent)
    : ViewPreferenceRepositoryProtocol(parent)
    , m_context(context)
{
}

QString ViewPreferenceRepository::folderKey(const QUrl& folder)
{
    return QDir::cleanPath(folder.toLocalFile());
}

FolderViewPreference* ViewPreferenceRepository::preference(const QUrl& folder)
{
    const QString key = folderKey(folder);
    QList<FolderViewPreference*> rows;
    try {
        rows = m_context.fetch<FolderViewPreference>();
    } catch (const ObjectStoreError&) {
        return nullptr;
    }
    for (FolderViewPreference* row : rows) {
        // Compared in memory after the fetch; the first matching row wins.
        if (row->folderPath() == key)
            return row;
    }
    return nullptr;
}

// Being defined in this source file is enough for the template, as its callers are the private
// uses below.
template <typename Change>
void ViewPreferenceRepository::upsert(const QUrl& folder, Change&& change)
{
    FolderViewPreference* row = preference(folder);
    std::unique_ptr<FolderViewPreference> created;
    if (!row) {
        // The change sets only some fields, so a new row needs starting values for the others.
        created =
            std::make_unique<FolderViewPreference>(folderKey(folder), FileListViewMode::list, 64.0);
        row = created.get();
    }
    change(*row);
    row->setUpdatedAt(QDateTime::currentDateTimeUtc());
    // The row is inserted with the change already applied. Ownership moves to the context here, so
    // `created` must not be used afterwards.
    if (created)
        m_context.insert(std::move(created));
    try {
        m_context.save();
    } catch (const ObjectStoreError&) {
        // Settings are a convenience: the change stays pending for the next save.
    }
}

void ViewPreferenceRepository::set(FileListViewMode mode, const QUrl& folder)
{
    upsert(folder, [&](FolderViewPreference& row) { row.setViewModeRaw(rawName(mode)); });
}

void ViewPreferenceRepository::set(double iconSize, const QUrl& folder)
{
    upsert(folder, [&](FolderViewPreference& row) { row.setIconSize(iconSize); });
}

void ViewPreferenceRepository::set(const FileListColumnSet& visibleColumns, const QUrl& folder)
{
    upsert(folder, [&](FolderViewPreference& row) { row.setVisibleColumns(visibleColumns); });
}

void ViewPreferenceRepository::set(const FileListSortDescriptor& sortDescriptor, const QUrl& folder)
{
    // Column and direction change in one upsert, so they share one save and one time stamp.
    upsert(folder, [&](FolderViewPreference& row) {
        row.setSortColumnRaw(rawName(sortDescriptor.column));
        row.setSortAscending(sortDescriptor.ascending);
    });
}
