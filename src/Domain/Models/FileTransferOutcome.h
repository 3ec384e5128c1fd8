#pragma once

#include "Domain/Models/TransferredItem.h"

#include <QList>
#include <QString>
#include <QUrl>

// What one local copy or move run did. The copy engine fills it while it runs; the transfer
// centre turns an outcome that needs attention into a `TransferSummary`.
struct FileTransferOutcome {
    struct FailedItem {
        QUrl source;
        // Already in the user's language.
        QString message;

        bool operator==(const FailedItem&) const = default;
    };

    // One entry per transferred source.
    QList<TransferredItem> succeeded;
    // Sources left out because their name conflict was answered with `skip`.
    QList<QUrl> skipped;
    QList<FailedItem> failed;
    // The run was stopped by a cancel.
    bool cancelled = false;
    // Sources never started because the run was cancelled.
    QList<QUrl> remaining;

    // The sources of `failed`, in order: what a retry covers. Skipped and remaining sources are
    // not in it. O(n).
    QList<QUrl> failedSources() const;
    // The succeeded items that replaced nothing, or whose replaced item is in the Trash, in
    // order: the only ones the journal may undo.
    QList<TransferredItem> undoableItems() const;

    bool operator==(const FileTransferOutcome&) const = default;
};
