#pragma once

#include "Domain/Models/PanelID.h"

#include <QVariant>

#include <optional>

// The object of a per-panel command notification: the target PanelID, boxed as itself (not as its
// raw name, so a text object such as a menu command's raw value is never taken for a panel).
namespace PanelNotificationObject {

QVariant box(PanelID panel);

// The panel a notification's object names; nothing for a missing object or one of another type.
// A per-panel receiver acts only when this equals its own panel.
std::optional<PanelID> unbox(const QVariant& object);

} // namespace PanelNotificationObject
