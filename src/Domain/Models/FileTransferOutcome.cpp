#include "Domain/Models/FileTransferOutcome.h"

QList<QUrl> FileTransferOutcome::failedSources() const
{
    QList<QUrl> sources;
    sources.reserve(failed.size());
    for (const FailedItem& item : failed)
        sources.append(item.source);
    return sources;
}

QList<TransferredItem> FileTransferOutcome::undoableItems() const
{
    QList<TransferredItem> items;
    for (const TransferredItem& item : succeeded) {
        if (!item.replacedExisting || item.replacedInTrash)
            items.append(item);
    }
    return items;
}
