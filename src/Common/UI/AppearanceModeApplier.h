#pragma once

#include "Domain/Models/AppearanceMode.h"

class QObject;
class UserDefaults;

// Applies "appearanceMode" to the whole application: a light or a dark palette for every window,
// or the platform's own palette for "system". Follows the setting while `owner` lives. Main thread.
namespace AppearanceModeApplier {

void apply(AppearanceMode mode);
void follow(UserDefaults& defaults, QObject* owner);

} // namespace AppearanceModeApplier
