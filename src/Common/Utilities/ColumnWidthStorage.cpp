#include "Common/Utilities/ColumnWidthStorage.h"

#include "Infrastructure/Platform/UserDefaults.h"

#include <QVariantMap>

namespace {

QString keyFor(PanelID panel)
{
    return QStringLiteral("columnWidth.") + rawName(panel);
}

} // namespace

ColumnWidths ColumnWidthStorage::load(PanelID panel, const UserDefaults& defaults)
{
    ColumnWidths widths;
    const auto stored = defaults.object(keyFor(panel));
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return widths;
    const QVariantMap map = stored->toMap();
    // One unreadable value makes the whole stored set suspect.
    for (const QVariant& value : map) {
        if (!UserDefaults::isNumber(value))
            return widths;
    }
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto column = fromRaw<FileListColumn>(it.key());
        if (column && *column != FileListColumn::name)
            widths.insert(*column, it.value().toDouble());
    }
    return widths;
}

void ColumnWidthStorage::save(const ColumnWidths& widths, PanelID panel, UserDefaults& defaults)
{
    QVariantMap map;
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        if (it.key() != FileListColumn::name)
            map.insert(rawName(it.key()), it.value());
    }
    defaults.set(keyFor(panel), map);
}
