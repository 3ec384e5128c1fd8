#include "Domain/Models/PathBarPosition.h"

QString rawName(PathBarPosition value)
{
    switch (value) {
    case PathBarPosition::top:
        return QStringLiteral("top");
    case PathBarPosition::bottom:
        return QStringLiteral("bottom");
    }
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<PathBarPosition> fromRaw<PathBarPosition>(QStringView raw)
{
    for (PathBarPosition value : allPathBarPositions) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

PathBarPosition pathBarPositionFromRawOrDefault(QStringView raw)
{
    return fromRaw<PathBarPosition>(raw).value_or(PathBarPositionSetting::defaultValue);
}
