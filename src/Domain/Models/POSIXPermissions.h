#pragma once

#include "Domain/Support/RawName.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <optional>

// Whose permission bits: the owner's, the group's or everybody else's.
enum class PermissionWho { owner, group, others };
// Which of the three access bits.
enum class PermissionBit { read, write, execute };

QString rawName(PermissionWho who);
QString rawName(PermissionBit bit);
template <>
std::optional<PermissionWho> fromRaw<PermissionWho>(QStringView raw);
template <>
std::optional<PermissionBit> fromRaw<PermissionBit>(QStringView raw);

// The read, write and execute bits of one class of users.
struct RWX {
    bool read = false;
    bool write = false;
    bool execute = false;

    friend bool operator==(const RWX&, const RWX&) = default;
};

// Permission bits of an item: the nine access bits as triples plus the full 12-bit mode (with
// set-user-ID, set-group-ID and sticky). Plain value, any thread.
struct POSIXPermissions {
    RWX owner;
    RWX group;
    RWX others;
    // The mode's permission bits, masked with octal 7777.
    std::uint16_t mode = 0;

    // The permissions of a mode; bits above octal 7777 (the file type) are dropped.
    static POSIXPermissions from(std::uint16_t mode);

    // The octal bit of one access bit (owner read is 0400, others execute 0001).
    static std::uint16_t bitMask(PermissionWho who, PermissionBit bit);

    // `mode` with one access bit set or cleared and every other bit, the special bits included,
    // unchanged. The triples are not consulted.
    std::uint16_t settingBit(PermissionWho who, PermissionBit bit, bool value) const;

    // Nine characters "rwxr-xr-x", owner then group then others; the special bits are not shown.
    QString symbolicString() const;

    friend bool operator==(const POSIXPermissions&, const POSIXPermissions&) = default;
};

inline size_t qHash(const POSIXPermissions& permissions, size_t seed = 0) noexcept
{
    return qHash(permissions.mode, seed);
}
