/*
 * Chooses the text key that explains why an edit is blocked, with a separate key for each reason.
 */
#include "Domain/Models/FileAttributeAccess.h"

QString localizationKey(FileEditBlock block)
{
    // Having no default label lets compilers warn when a new reason has no case here.
    switch (block) {
    case FileEditBlock::none:
        return {};
    case FileEditBlock::readOnlyVolume:
        return QStringLiteral("file_properties.blocked.read_only_volume");
    case FileEditBlock::notOwner:
        return QStringLiteral("file_properties.blocked.not_owner");
    case FileEditBlock::noLockPrivilege:
        return QStringLiteral("file_properties.blocked.lock_privilege");
    case FileEditBlock::unsupportedItem:
        return QStringLiteral("file_properties.blocked.unsupported_item");
    case FileEditBlock::hiddenByName:
        return QStringLiteral("file_properties.blocked.hidden_by_name");
    case FileEditBlock::folderNotWritable:
        return QStringLiteral("file_properties.blocked.folder_not_writable");
    case FileEditBlock::itemNotWritable:
        return QStringLiteral("file_properties.blocked.item_not_writable");
    case FileEditBlock::noExtendedAttributes:
        return QStringLiteral("file_properties.blocked.no_extended_attributes");
    }
    // Reached only by a value outside the enum; the result is the same empty text as for `none`,
    // so the two cannot be told apart.
    return {};
}
