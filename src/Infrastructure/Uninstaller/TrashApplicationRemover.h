#pragma once

#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/SerialQueue.h"
#include "Infrastructure/Uninstaller/ApplicationRemoving.h"

// Removes an application's items through the user's Trash, so every removal can be put back:
// the batch on the shared pool, each retry alone on one process-wide serial worker, one at a
// time. Revealing opens the folders that hold the items.
class TrashApplicationRemover final : public ApplicationRemoving {
public:
    // The remover over this user's Trash.
    static TrashApplicationRemover& shared();

    explicit TrashApplicationRemover(FreedesktopTrash trash);

    QFuture<RecycleResult> recycle(const QList<QUrl>& urls) override;
    QFuture<std::optional<QString>> removeSingly(const QUrl& url) override;
    void reveal(const QList<QUrl>& urls) override;

private:
    FreedesktopTrash m_trash;
    SerialQueue m_retries;
};
