#include "Domain/Models/POSIXPermissions.h"

namespace {

constexpr std::uint16_t permissionMask = 07777;

RWX triple(std::uint16_t mode, int shift)
{
    return RWX{(mode >> shift & 04) != 0, (mode >> shift & 02) != 0, (mode >> shift & 01) != 0};
}

} // namespace

QString rawName(PermissionWho who)
{
    switch (who) {
    case PermissionWho::owner:
        return QStringLiteral("owner");
    case PermissionWho::group:
        return QStringLiteral("group");
    case PermissionWho::others:
        return QStringLiteral("others");
    }
    return QString();
}

QString rawName(PermissionBit bit)
{
    switch (bit) {
    case PermissionBit::read:
        return QStringLiteral("read");
    case PermissionBit::write:
        return QStringLiteral("write");
    case PermissionBit::execute:
        return QStringLiteral("execute");
    }
    return QString();
}

template <>
std::optional<PermissionWho> fromRaw<PermissionWho>(QStringView raw)
{
    for (PermissionWho who : {PermissionWho::owner, PermissionWho::group, PermissionWho::others}) {
        if (rawName(who) == raw)
            return who;
    }
    return std::nullopt;
}

template <>
std::optional<PermissionBit> fromRaw<PermissionBit>(QStringView raw)
{
    for (PermissionBit bit : {PermissionBit::read, PermissionBit::write, PermissionBit::execute}) {
        if (rawName(bit) == raw)
            return bit;
    }
    return std::nullopt;
}

POSIXPermissions POSIXPermissions::from(std::uint16_t mode)
{
    const std::uint16_t masked = mode & permissionMask;
    return POSIXPermissions{triple(masked, 6), triple(masked, 3), triple(masked, 0), masked};
}

std::uint16_t POSIXPermissions::bitMask(PermissionWho who, PermissionBit bit)
{
    const int shift = who == PermissionWho::owner ? 6 : who == PermissionWho::group ? 3 : 0;
    const int value = bit == PermissionBit::read ? 04 : bit == PermissionBit::write ? 02 : 01;
    return std::uint16_t(value << shift);
}

std::uint16_t POSIXPermissions::settingBit(PermissionWho who, PermissionBit bit, bool value) const
{
    const std::uint16_t mask = bitMask(who, bit);
    return value ? std::uint16_t(mode | mask) : std::uint16_t(mode & ~mask);
}

QString POSIXPermissions::symbolicString() const
{
    QString text;
    text.reserve(9);
    for (const RWX& rwx : {owner, group, others}) {
        text += rwx.read ? u'r' : u'-';
        text += rwx.write ? u'w' : u'-';
        text += rwx.execute ? u'x' : u'-';
    }
    return text;
}
