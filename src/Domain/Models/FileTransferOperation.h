#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <optional>

// Whether a local transfer moves its sources or copies them. A retry repeats the operation.
enum class FileTransferOperation { move, copy };

// "move" or "copy".
QString rawName(FileTransferOperation operation);

// The case whose raw name is exactly `raw`, or nothing.
template <>
std::optional<FileTransferOperation> fromRaw<FileTransferOperation>(QStringView raw);
