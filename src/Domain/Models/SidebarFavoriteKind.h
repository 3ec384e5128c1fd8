#pragma once

#include "Domain/Support/RawName.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// What a sidebar favourite stands for: one of the standard folders, or a folder the user chose.
enum class SidebarFavoriteKind {
    home,
    documents,
    desktop,
    downloads,
    applications,
    movies,
    music,
    pictures,
    custom
};

QString rawName(SidebarFavoriteKind kind);
// The kind whose raw name equals `raw` exactly; none for any other text.
template <>
std::optional<SidebarFavoriteKind> fromRaw<SidebarFavoriteKind>(QStringView raw);

namespace SidebarFavoriteKinds {
// The nine kinds, `home` first and `custom` last.
const QList<SidebarFavoriteKind>& allCases();
// A single JSON string; anything but a raw name fails.
QJsonValue toJson(SidebarFavoriteKind kind);
std::optional<SidebarFavoriteKind> fromJson(const QJsonValue& value);
} // namespace SidebarFavoriteKinds

size_t qHash(SidebarFavoriteKind kind, size_t seed = 0) noexcept;
