#include "Domain/Models/FileTransferOperation.h"

QString rawName(FileTransferOperation operation)
{
    switch (operation) {
    case FileTransferOperation::move:
        return QStringLiteral("move");
    case FileTransferOperation::copy:
        return QStringLiteral("copy");
    case FileTransferOperation::moveWithinFileSystem:
        return QStringLiteral("moveWithinFileSystem");
    }
    Q_UNREACHABLE();
    return {};
}

template <>
std::optional<FileTransferOperation> fromRaw<FileTransferOperation>(QStringView raw)
{
    for (FileTransferOperation operation :
         {FileTransferOperation::move, FileTransferOperation::copy,
          FileTransferOperation::moveWithinFileSystem}) {
        if (rawName(operation) == raw)
            return operation;
    }
    return std::nullopt;
}
