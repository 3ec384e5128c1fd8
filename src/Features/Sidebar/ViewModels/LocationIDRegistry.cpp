#include "Features/Sidebar/ViewModels/LocationIDRegistry.h"

LocationIDRegistry& LocationIDRegistry::shared()
{
    static LocationIDRegistry registry;
    return registry;
}

QUuid LocationIDRegistry::uuid(const QString& locationID)
{
    const auto found = m_map.constFind(locationID);
    if (found != m_map.cend())
        return *found;
    const QUuid minted = QUuid::createUuid();
    m_map.insert(locationID, minted);
    m_reverseMap.insert(minted, locationID);
    return minted;
}

std::optional<QString> LocationIDRegistry::locationID(const QUuid& uuid) const
{
    const auto found = m_reverseMap.constFind(uuid);
    if (found == m_reverseMap.cend())
        return std::nullopt;
    return *found;
}

void LocationIDRegistry::prune(const QSet<QString>& kept)
{
    for (auto it = m_map.begin(); it != m_map.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        m_reverseMap.remove(it.value());
        it = m_map.erase(it);
    }
}
