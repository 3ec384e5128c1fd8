#include "Domain/Models/SidebarImageFit.h"

QString rawName(SidebarImageFit value)
{
    switch (value) {
    case SidebarImageFit::toolbarRatio:
        return QStringLiteral("toolbarRatio");
    case SidebarImageFit::sidebarHeight:
        return QStringLiteral("sidebarHeight");
    }
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<SidebarImageFit> fromRaw<SidebarImageFit>(QStringView raw)
{
    for (SidebarImageFit value : allSidebarImageFits) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

SidebarImageFit sidebarImageFitFromRawOrDefault(QStringView raw)
{
    return fromRaw<SidebarImageFit>(raw).value_or(SidebarImageFitSetting::defaultValue);
}
