#pragma once

#include "Domain/Repositories/ViewPreferenceRepositoryProtocol.h"

class ModelContext;

// Per-folder view settings in the object store, keyed by the path of the folder's standardised
// file URL ("." and ".." resolved, no trailing slash). A row is made on the first change of a
// folder's settings and updated in place later; none is ever deleted.
//
// Main thread only, over the store's main context. Every call fetches all rows (O(rows)); a
// failed fetch reads as "no row" and a failed save is dropped, the change staying pending in the
// context for a later save.
class ViewPreferenceRepository final : public ViewPreferenceRepositoryProtocol {
    Q_OBJECT

public:
    explicit ViewPreferenceRepository(ModelContext& context, QObject* parent = nullptr);

    FolderViewPreference* preference(const QUrl& folder) override;
    void set(FileListViewMode mode, const QUrl& folder) override;
    void set(double iconSize, const QUrl& folder) override;
    void set(const FileListColumnSet& visibleColumns, const QUrl& folder) override;
    void set(const FileListSortDescriptor& sortDescriptor, const QUrl& folder) override;

    // The row key of a folder URL.
    static QString folderKey(const QUrl& folder);

private:
    template <typename Change> void upsert(const QUrl& folder, Change&& change);

    ModelContext& m_context;
};
