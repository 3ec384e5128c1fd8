#include "Common/UI/AppearanceModeApplier.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace {

// The palette the platform gave the app, to return to for "system".
const QPalette& systemPalette()
{
    static const QPalette palette = QApplication::palette();
    return palette;
}

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2B, 0x2B, 0x2B);
    const QColor base(0x1E, 0x1E, 0x1E);
    const QColor text(0xF0, 0xF0, 0xF0);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x4D, 0xA3, 0xFF));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    palette.setColor(QPalette::WindowText, QColor(0x1A, 0x1A, 0x1A));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    palette.setColor(QPalette::Text, QColor(0x1A, 0x1A, 0x1A));
    palette.setColor(QPalette::Button, QColor(0xEF, 0xEF, 0xEF));
    palette.setColor(QPalette::ButtonText, QColor(0x1A, 0x1A, 0x1A));
    palette.setColor(QPalette::PlaceholderText, QColor(0x70, 0x70, 0x70));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Without these, commands that cannot act would look like those that can.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xA0, 0xA0, 0xA0));
    return palette;
}

} // namespace

namespace AppearanceModeApplier {

void apply(AppearanceMode mode)
{
    systemPalette();
    switch (mode) {
    case AppearanceMode::system:
        QApplication::setPalette(systemPalette());
        break;
    case AppearanceMode::light:
        QApplication::setPalette(lightPalette());
        break;
    case AppearanceMode::dark:
        QApplication::setPalette(darkPalette());
        break;
    }
}

void follow(UserDefaults& defaults, QObject* owner)
{
    auto update = [&defaults] {
        apply(appearanceModeFromRawOrDefault(UserSetting::text(Setting::appearanceMode, defaults)));
    };
    update();
    QObject::connect(&defaults, &UserDefaults::changed, owner, [update](const QString& key) {
        if (key == Setting::appearanceMode.key)
            update();
    });
}

} // namespace AppearanceModeApplier
