#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <optional>

// Whether a local transfer moves its sources or copies them. A retry repeats the operation.
enum class FileTransferOperation {
    move,
    copy,
    // The sources on the destination's file system move, the others are copied and stay: a
    // plain drop of items from several file systems.
    moveWithinFileSystem,
};

// "move", "copy" or "moveWithinFileSystem".
QString rawName(FileTransferOperation operation);

// The case whose raw name is exactly `raw`, or nothing.
template <>
std::optional<FileTransferOperation> fromRaw<FileTransferOperation>(QStringView raw);
