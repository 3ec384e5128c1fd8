#pragma once

#include "Domain/Models/FileTransferConflictPolicy.h"

// The user's answer to one name conflict. When no window can ask, the copy engine answers
// `keepBoth` for all, so the first conflict settles every later one of the job.
struct FileTransferResolution {
    FileTransferConflictPolicy policy = FileTransferConflictPolicy::keepBoth;
    // The same policy answers every later conflict of the job without asking again.
    bool applyToAll = false;

    bool operator==(const FileTransferResolution&) const = default;
};
