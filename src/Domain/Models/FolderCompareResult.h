#pragma once

#include "Domain/Models/CompareDifference.h"

#include <QList>

// The result of comparing two folders. A plain value.
struct FolderCompareResult {
    // The differences in the order the comparison found them.
    QList<CompareDifference> differences;
    // How many items were compared.
    qint64 comparedItemCount = 0;

    bool operator==(const FolderCompareResult&) const = default;
};
