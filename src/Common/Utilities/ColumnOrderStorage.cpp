#include "Common/Utilities/ColumnOrderStorage.h"

#include "Infrastructure/Platform/UserDefaults.h"

namespace {

QString keyFor(PanelID panel)
{
    return QStringLiteral("columnOrder.") + rawName(panel);
}

// The names stored under the key; none when the value is not a list of texts alone.
QStringList storedNames(const UserDefaults& defaults, PanelID panel)
{
    const auto stored = defaults.object(keyFor(panel));
    if (!stored)
        return {};
    if (stored->typeId() == QMetaType::QStringList)
        return stored->toStringList();
    if (stored->typeId() != QMetaType::QVariantList)
        return {};
    QStringList names;
    for (const QVariant& element : stored->toList()) {
        if (element.typeId() != QMetaType::QString)
            return {};
        names.append(element.toString());
    }
    return names;
}

// The order every panel used before size, kind and tags moved next to the name.
const QList<FileListColumn>& earlierDefaultOrder()
{
    using enum FileListColumn;
    static const QList<FileListColumn> order{name,      modified, created, lastUsed,
                                             dateAdded, size,     kind,    tags};
    return order;
}

} // namespace

QList<FileListColumn> ColumnOrderStorage::load(PanelID panel, UserDefaults& defaults)
{
    // A repeated name is kept once: the list view shows each column in one place only.
    QList<FileListColumn> order;
    for (const QString& name : storedNames(defaults, panel)) {
        const auto column = fromRaw<FileListColumn>(name);
        if (column && !order.contains(*column))
            order.append(*column);
    }
    if (order == earlierDefaultOrder()) {
        save(FileListColumns::allCases(), panel, defaults);
        return FileListColumns::allCases();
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
