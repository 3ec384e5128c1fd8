#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <optional>

// The answer to a name conflict at the destination. Shared by the local copy engine and the remote
// transfer engine.
enum class FileTransferConflictPolicy {
    replace, // the existing item is replaced
    skip,    // this source is left out
    keepBoth // the source is written under the next free numbered name beside the existing item
};

// "replace", "skip" or "keepBoth".
QString rawName(FileTransferConflictPolicy policy);

// The case whose raw name is exactly `raw`, or nothing.
template <>
std::optional<FileTransferConflictPolicy> fromRaw<FileTransferConflictPolicy>(QStringView raw);
