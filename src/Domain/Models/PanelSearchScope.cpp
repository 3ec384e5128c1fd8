#include "Domain/Models/PanelSearchScope.h"

QString rawName(PanelSearchScope value)
{
    switch (value) {
    case PanelSearchScope::currentFolder:
        return QStringLiteral("currentFolder");
    case PanelSearchScope::allMac:
        return QStringLiteral("allMac");
    }
    return {};
}

template <>
std::optional<PanelSearchScope> fromRaw<PanelSearchScope>(QStringView raw)
{
    for (PanelSearchScope value : PanelSearchScopes::allCases()) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

namespace PanelSearchScopes {

const QList<PanelSearchScope>& allCases()
{
    static const QList<PanelSearchScope> cases{PanelSearchScope::currentFolder,
                                               PanelSearchScope::allMac};
    return cases;
}

} // namespace PanelSearchScopes
