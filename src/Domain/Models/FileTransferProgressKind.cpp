#include "Domain/Models/FileTransferProgressKind.h"

#include "Domain/Support/Localization.h"

#include <array>

namespace {

constexpr std::array kAllKinds{FileTransferProgressKind::move,
                               FileTransferProgressKind::copy,
                               FileTransferProgressKind::duplicate,
                               FileTransferProgressKind::trash,
                               FileTransferProgressKind::deleteImmediately,
                               FileTransferProgressKind::convert};

} // namespace

QString rawName(FileTransferProgressKind kind)
{
    switch (kind) {
    case FileTransferProgressKind::move:
        return QStringLiteral("move");
    case FileTransferProgressKind::copy:
        return QStringLiteral("copy");
    case FileTransferProgressKind::duplicate:
        return QStringLiteral("duplicate");
    case FileTransferProgressKind::trash:
        return QStringLiteral("trash");
    case FileTransferProgressKind::deleteImmediately:
        return QStringLiteral("deleteImmediately");
    case FileTransferProgressKind::convert:
        return QStringLiteral("convert");
    }
    Q_UNREACHABLE();
    return {};
}

template <>
std::optional<FileTransferProgressKind> fromRaw<FileTransferProgressKind>(QStringView raw)
{
    for (FileTransferProgressKind kind : kAllKinds) {
        if (rawName(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString labelKey(FileTransferProgressKind kind)
{
    switch (kind) {
    case FileTransferProgressKind::move:
        return QStringLiteral("transfer.kind.move");
    case FileTransferProgressKind::copy:
        return QStringLiteral("transfer.kind.copy");
    case FileTransferProgressKind::duplicate:
        return QStringLiteral("transfer.kind.duplicate");
    case FileTransferProgressKind::trash:
        return QStringLiteral("transfer.kind.trash");
    case FileTransferProgressKind::deleteImmediately:
        return QStringLiteral("transfer.kind.delete_immediately");
    case FileTransferProgressKind::convert:
        return QStringLiteral("transfer.kind.convert");
    }
    Q_UNREACHABLE();
    return {};
}

QString localizedLabel(FileTransferProgressKind kind)
{
    return L10n::text(labelKey(kind));
}
