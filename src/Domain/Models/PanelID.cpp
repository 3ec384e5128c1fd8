#include "Domain/Models/PanelID.h"

QString rawName(PanelID panel)
{
    switch (panel) {
    case PanelID::left:
        return QStringLiteral("left");
    case PanelID::right:
        return QStringLiteral("right");
    case PanelID::bottomLeft:
        return QStringLiteral("bottomLeft");
    case PanelID::bottomRight:
        return QStringLiteral("bottomRight");
    case PanelID::topMiddle:
        return QStringLiteral("topMiddle");
    case PanelID::bottomMiddle:
        return QStringLiteral("bottomMiddle");
    }
    Q_UNREACHABLE();
    return {};
}

template <>
std::optional<PanelID> fromRaw<PanelID>(QStringView raw)
{
    for (PanelID panel : allPanelIDs) {
        if (rawName(panel) == raw)
            return panel;
    }
    return std::nullopt;
}

size_t qHash(PanelID panel, size_t seed) noexcept
{
    return qHash(rawName(panel), seed);
}
