#include "Domain/Models/FileTransferOperation.h"

QString rawName(FileTransferOperation operation)
{
    switch (operation) {
    case FileTransferOperation::move:
        return QStringLiteral("move");
    case FileTransferOperation::copy:
        return QStringLiteral("copy");
    }
    Q_UNREACHABLE();
    return {};
}

template <>
std::optional<FileTransferOperation> fromRaw<FileTransferOperation>(QStringView raw)
{
    for (FileTransferOperation operation :
         {FileTransferOperation::move, FileTransferOperation::copy}) {
        if (rawName(operation) == raw)
            return operation;
    }
    return std::nullopt;
}
