/*
 * Gives a window a light or dark palette and records the outcome on it. apply() tries the stored
 * background first: a text that parses as a colour decides the appearance by its luminance, and
 * only otherwise is appAppearance() asked. The same result then feeds the palette, the window's
 * property and the return value, so the three agree. Nothing here watches the settings, so a
 * change shows only once apply() runs again.
 */
#include "Common/UI/AuxiliaryWindowTheme.h"

#include "Common/UI/ColorHex.h"
#include "Domain/Models/AppearanceMode.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace {

const QString backgroundKey = Setting::filePanelBackgroundColor.key;

// Starts from the application palette, so roles not set here, such as Highlight, keep the
// application's colours.
QPalette paletteFor(AuxiliaryWindowTheme::Appearance appearance, std::optional<QColor> background)
{
    const bool dark = appearance == AuxiliaryWindowTheme::Appearance::dark;
    QPalette palette = QApplication::palette();
    const QColor text = dark ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x1A, 0x1A, 0x1A);
    const QColor window =
        background.value_or(dark ? QColor(0x25, 0x25, 0x25) : QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white));
    palette.setColor(QPalette::Button, window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    return palette;
}

QString propertyText(std::optional<AuxiliaryWindowTheme::Appearance> appearance)
{
    if (!appearance)
        return {};
    return *appearance == AuxiliaryWindowTheme::Appearance::dark ? QStringLiteral("dark")
                                                                 : QStringLiteral("light");
}

} // namespace

namespace AuxiliaryWindowTheme {

std::optional<Appearance> appAppearance(const UserDefaults& defaults)
{
    const QString stored =
        defaults.string(AppearanceModeSetting::key, rawName(AppearanceModeSetting::defaultValue));
    switch (appearanceModeFromRawOrDefault(stored)) {
    case AppearanceMode::light:
        return Appearance::light;
    case AppearanceMode::dark:
        return Appearance::dark;
    case AppearanceMode::system:
        break;
    }
    return std::nullopt;
}

std::optional<Appearance> apply(QWidget* window, const UserDefaults& defaults)
{
    const std::optional<QColor> background =
        ColorHex::colorFromHex(defaults.string(backgroundKey, QStringLiteral("system")));
    std::optional<Appearance> appearance;
    if (background) {
        // The weights sum to 1, which keeps the result within 0...1. "#0A84FF" gives about 0.012 +
        // 0.304 + 0.114 = 0.43, so it counts as dark and gets light text.
        const double luminance =
            0.299 * background->redF() + 0.587 * background->greenF() + 0.114 * background->blueF();
        appearance = luminance < 0.5 ? Appearance::dark : Appearance::light;
        window->setAutoFillBackground(true);
        window->setPalette(paletteFor(*appearance, background));
    } else {
        appearance = appAppearance(defaults);
        // A default-constructed palette sets no role, which drops one from an earlier call and
        // lets the window inherit again.
        window->setPalette(appearance ? paletteFor(*appearance, std::nullopt) : QPalette());
    }
    window->setProperty("tessaplumeAppearance", propertyText(appearance));
    return appearance;
}

} // namespace AuxiliaryWindowTheme
