#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <optional>

// What a long job does; the label heads its progress row.
enum class FileTransferProgressKind { move, copy, duplicate, trash, deleteImmediately, convert };

// The case name ("deleteImmediately").
QString rawName(FileTransferProgressKind kind);

// The case whose raw name is exactly `raw`, or nothing.
template <>
std::optional<FileTransferProgressKind> fromRaw<FileTransferProgressKind>(QStringView raw);

// "transfer.kind.move", "transfer.kind.copy", "transfer.kind.duplicate", "transfer.kind.trash",
// "transfer.kind.delete_immediately", "transfer.kind.convert".
QString labelKey(FileTransferProgressKind kind);
// The label in the user's language.
QString localizedLabel(FileTransferProgressKind kind);
