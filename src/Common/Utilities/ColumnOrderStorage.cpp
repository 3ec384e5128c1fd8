#include "Common/Utilities/ColumnOrderStorage.h"

#include "Infrastructure/Platform/UserDefaults.h"

namespace {

QString keyFor(PanelID panel)
{
    return QStringLiteral("columnOrder.") + rawName(panel);
}

} // namespace

QList<FileListColumn> ColumnOrderStorage::load(PanelID panel, const UserDefaults& defaults)
{
    QList<FileListColumn> order;
    if (const auto stored = defaults.object(keyFor(panel))) {
        for (const QString& name : stored->toStringList()) {
            const auto column = fromRaw<FileListColumn>(name);
            if (column && !order.contains(*column))
                order.append(*column);
        }
    }
    for (FileListColumn column : FileListColumns::allCases()) {
        if (!order.contains(column))
            order.append(column);
    }
    return order;
}

void ColumnOrderStorage::save(const QList<FileListColumn>& order, PanelID panel,
                              UserDefaults& defaults)
{
    QStringList names;
    for (FileListColumn column : order)
        names.append(rawName(column));
    defaults.set(keyFor(panel), names);
}
