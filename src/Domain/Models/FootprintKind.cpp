#include "Domain/Models/FootprintKind.h"

#include <array>

namespace {

constexpr std::array kAllKinds{
    FootprintKind::move,        FootprintKind::copy,         FootprintKind::trash,
    FootprintKind::rename,      FootprintKind::createFolder, FootprintKind::createFile,
    FootprintKind::createAlias, FootprintKind::compress,     FootprintKind::permanentDelete,
    FootprintKind::appDelete,   FootprintKind::convertImage,
};

} // namespace

QString rawName(FootprintKind kind)
{
    switch (kind) {
    case FootprintKind::move:
        return QStringLiteral("move");
    case FootprintKind::copy:
        return QStringLiteral("copy");
    case FootprintKind::trash:
        return QStringLiteral("trash");
    case FootprintKind::rename:
        return QStringLiteral("rename");
    case FootprintKind::createFolder:
        return QStringLiteral("createFolder");
    case FootprintKind::createFile:
        return QStringLiteral("createFile");
    case FootprintKind::createAlias:
        return QStringLiteral("createAlias");
    case FootprintKind::compress:
        return QStringLiteral("compress");
    case FootprintKind::permanentDelete:
        return QStringLiteral("permanentDelete");
    case FootprintKind::appDelete:
        return QStringLiteral("appDelete");
    case FootprintKind::convertImage:
        return QStringLiteral("convertImage");
    }
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<FootprintKind> fromRaw<FootprintKind>(QStringView raw)
{
    for (FootprintKind kind : kAllKinds) {
        if (rawName(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString verbKey(FootprintKind kind)
{
    switch (kind) {
    case FootprintKind::move:
    case FootprintKind::rename:
        return QStringLiteral("footprints.verb.move");
    case FootprintKind::copy:
        return QStringLiteral("footprints.verb.copy");
    case FootprintKind::trash:
    case FootprintKind::appDelete:
        return QStringLiteral("footprints.verb.trash");
    case FootprintKind::createFolder:
        return QStringLiteral("footprints.verb.create_folder");
    case FootprintKind::createFile:
        return QStringLiteral("footprints.verb.create_file");
    case FootprintKind::createAlias:
        return QStringLiteral("footprints.verb.create_alias");
    case FootprintKind::compress:
        return QStringLiteral("footprints.verb.compress");
    case FootprintKind::permanentDelete:
        return QStringLiteral("footprints.verb.permanent_delete");
    case FootprintKind::convertImage:
        return QStringLiteral("footprints.verb.convert_image");
    }
    Q_UNREACHABLE();
    return {};
}

QString icon(FootprintKind kind)
{
    switch (kind) {
    case FootprintKind::move:
        return QStringLiteral("arrow.right.doc.on.clipboard");
    case FootprintKind::copy:
        return QStringLiteral("doc.on.doc");
    case FootprintKind::trash:
    case FootprintKind::appDelete:
        return QStringLiteral("trash");
    case FootprintKind::rename:
        return QStringLiteral("pencil");
    case FootprintKind::createFolder:
        return QStringLiteral("folder.badge.plus");
    case FootprintKind::createFile:
        return QStringLiteral("doc.badge.plus");
    case FootprintKind::createAlias:
        return QStringLiteral("link");
    case FootprintKind::compress:
        return QStringLiteral("archivebox");
    case FootprintKind::permanentDelete:
        return QStringLiteral("trash.slash");
    case FootprintKind::convertImage:
        return QStringLiteral("wand.and.stars");
    }
    Q_UNREACHABLE();
    return {};
}
