/*
 * Carries a PanelID through a QVariant and back.
 */
#include "Common/Utilities/PanelNotificationObject.h"

QVariant PanelNotificationObject::box(PanelID panel)
{
    return QVariant::fromValue(panel);
}

std::optional<PanelID> PanelNotificationObject::unbox(const QVariant& object)
{
    // Without this exact match, value() could turn an empty or foreign object into some panel.
    if (object.metaType() != QMetaType::fromType<PanelID>())
        return std::nullopt;
    return object.value<PanelID>();
}
