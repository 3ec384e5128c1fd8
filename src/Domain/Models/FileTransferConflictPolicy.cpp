#include "Domain/Models/FileTransferConflictPolicy.h"

QString rawName(FileTransferConflictPolicy policy)
{
    switch (policy) {
    case FileTransferConflictPolicy::replace:
        return QStringLiteral("replace");
    case FileTransferConflictPolicy::skip:
        return QStringLiteral("skip");
    case FileTransferConflictPolicy::keepBoth:
        return QStringLiteral("keepBoth");
    }
    Q_UNREACHABLE();
    return {};
}

template <>
std::optional<FileTransferConflictPolicy> fromRaw<FileTransferConflictPolicy>(QStringView raw)
{
    for (FileTransferConflictPolicy policy :
         {FileTransferConflictPolicy::replace, FileTransferConflictPolicy::skip,
          FileTransferConflictPolicy::keepBoth}) {
        if (rawName(policy) == raw)
            return policy;
    }
    return std::nullopt;
}
