#pragma once

#include <QColor>
#include <QString>

// Background colours of the app's surfaces from their stored texts. Main thread (reads the
// application palette).
namespace BackgroundColorSetting {

// "system" or any text that is no colour gives the control background (the palette's base
// colour); a colour text gives its colour.
QColor resolveColor(const QString& text);

} // namespace BackgroundColorSetting
