#include "Features/Sidebar/ViewModels/SidebarSectionOrder.h"

#include "Features/Sidebar/ViewModels/SidebarListMove.h"

#include <QStringList>

namespace SidebarSectionOrder {

QList<SidebarSection> ordered(const QString& stored)
{
    QList<SidebarSection> order;
    for (const QString& piece : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto section = fromRaw<SidebarSection>(piece);
        if (section && !order.contains(*section))
            order.append(*section);
    }
    for (SidebarSection section : SidebarSections::allCases()) {
        if (!order.contains(section))
            order.append(section);
    }
    return order;
}

std::optional<QString> movedSection(const QString& stored, const QUuid& dragged,
                                    SidebarSection target)
{
    const auto source = SidebarSections::fromReorderUUID(dragged);
    if (!source)
        return std::nullopt;
    const auto moved = movedBefore(ordered(stored), *source, target);
    if (!moved)
        return std::nullopt;
    QStringList names;
    for (SidebarSection section : *moved)
        names.append(rawName(section));
    return names.join(QLatin1Char(','));
}

} // namespace SidebarSectionOrder
