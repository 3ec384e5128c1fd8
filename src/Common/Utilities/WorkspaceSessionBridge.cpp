#include "Common/Utilities/WorkspaceSessionBridge.h"

#include "Infrastructure/Platform/UserDefaults.h"

namespace WorkspaceSessionBridge {

LayoutRatios currentLayout(const UserDefaults& defaults)
{
    LayoutRatios layout;
    for (const LayoutRatios::Field& field : LayoutRatios::fields()) {
        const std::optional<QVariant> value = defaults.object(QString(field.settingsKey));
        if (!value)
            continue;
        const auto type = value->typeId();
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
            || type == QMetaType::UInt || type == QMetaType::ULongLong)
            layout.*field.member = value->toDouble();
    }
    return layout;
}

LayoutRatios currentLayout()
{
    return currentLayout(UserDefaults::standard());
}

void applyLayout(const LayoutRatios& layout, UserDefaults& defaults)
{
    for (const LayoutRatios::Field& field : LayoutRatios::fields()) {
        if (const std::optional<double>& ratio = layout.*field.member)
            defaults.set(QString(field.settingsKey), *ratio);
    }
}

void applyLayout(const LayoutRatios& layout)
{
    applyLayout(layout, UserDefaults::standard());
}

} // namespace WorkspaceSessionBridge
