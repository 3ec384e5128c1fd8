#include "Domain/Models/SidebarFavoriteKind.h"

#include <QHashFunctions>

QString rawName(SidebarFavoriteKind kind)
{
    switch (kind) {
    case SidebarFavoriteKind::home:
        return QStringLiteral("home");
    case SidebarFavoriteKind::documents:
        return QStringLiteral("documents");
    case SidebarFavoriteKind::desktop:
        return QStringLiteral("desktop");
    case SidebarFavoriteKind::downloads:
        return QStringLiteral("downloads");
    case SidebarFavoriteKind::applications:
        return QStringLiteral("applications");
    case SidebarFavoriteKind::movies:
        return QStringLiteral("movies");
    case SidebarFavoriteKind::music:
        return QStringLiteral("music");
    case SidebarFavoriteKind::pictures:
        return QStringLiteral("pictures");
    case SidebarFavoriteKind::custom:
        return QStringLiteral("custom");
    }
    return {};
}

template <>
std::optional<SidebarFavoriteKind> fromRaw<SidebarFavoriteKind>(QStringView raw)
{
    for (SidebarFavoriteKind kind : SidebarFavoriteKinds::allCases()) {
        if (rawName(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

namespace SidebarFavoriteKinds {

const QList<SidebarFavoriteKind>& allCases()
{
    static const QList<SidebarFavoriteKind> cases{
        SidebarFavoriteKind::home,         SidebarFavoriteKind::documents,
        SidebarFavoriteKind::desktop,      SidebarFavoriteKind::downloads,
        SidebarFavoriteKind::applications, SidebarFavoriteKind::movies,
        SidebarFavoriteKind::music,        SidebarFavoriteKind::pictures,
        SidebarFavoriteKind::custom};
    return cases;
}

QJsonValue toJson(SidebarFavoriteKind kind)
{
    return rawName(kind);
}

std::optional<SidebarFavoriteKind> fromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRaw<SidebarFavoriteKind>(value.toString());
}

} // namespace SidebarFavoriteKinds

size_t qHash(SidebarFavoriteKind kind, size_t seed) noexcept
{
    return qHash(rawName(kind), seed);
}
