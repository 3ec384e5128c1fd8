#include "Common/UI/FocusColorSetting.h"

namespace FocusColorSetting {

const QList<Preset>& palette()
{
    // The standard named colours; only blue differs from the stored text, which keeps the
    // darker-mode blue the setting has always written.
    static const QList<Preset> presets{
        {QStringLiteral("system"), std::nullopt, QStringLiteral("settings.focus_color.system")},
        {QStringLiteral("#0A84FF"), QColor(0x00, 0x7A, 0xFF),
         QStringLiteral("settings.focus_color.blue")},
        {QStringLiteral("#FF3B30"), QColor(0xFF, 0x3B, 0x30),
         QStringLiteral("settings.focus_color.red")},
        {QStringLiteral("#FF9500"), QColor(0xFF, 0x95, 0x00),
         QStringLiteral("settings.focus_color.orange")},
        {QStringLiteral("#FFCC00"), QColor(0xFF, 0xCC, 0x00),
         QStringLiteral("settings.focus_color.yellow")},
        {QStringLiteral("#34C759"), QColor(0x34, 0xC7, 0x59),
         QStringLiteral("settings.focus_color.green")},
        {QStringLiteral("#00C7BE"), QColor(0x00, 0xC7, 0xBE),
         QStringLiteral("settings.focus_color.mint")},
        {QStringLiteral("#30B0C7"), QColor(0x30, 0xB0, 0xC7),
         QStringLiteral("settings.focus_color.teal")},
        {QStringLiteral("#32ADE6"), QColor(0x32, 0xAD, 0xE6),
         QStringLiteral("settings.focus_color.cyan")},
        {QStringLiteral("#5856D6"), QColor(0x58, 0x56, 0xD6),
         QStringLiteral("settings.focus_color.indigo")},
        {QStringLiteral("#AF52DE"), QColor(0xAF, 0x52, 0xDE),
         QStringLiteral("settings.focus_color.purple")},
        {QStringLiteral("#FF2D55"), QColor(0xFF, 0x2D, 0x55),
         QStringLiteral("settings.focus_color.pink")},
        {QStringLiteral("#A2845E"), QColor(0xA2, 0x84, 0x5E),
         QStringLiteral("settings.focus_color.brown")},
    };
    return presets;
}

} // namespace FocusColorSetting
