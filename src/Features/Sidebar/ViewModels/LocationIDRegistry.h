#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Drag identities of the Locations rows for this run: a random UUID per location id ("volume:/",
// "cloud:<path>", "trash"), minted on first request. In memory only, so a dragged
// location means something only inside the running process. Main thread only.
class LocationIDRegistry {
public:
    static LocationIDRegistry& shared();

    // The UUID of `locationID`, minted and recorded on the first request.
    QUuid uuid(const QString& locationID);
    // The location id recorded for `uuid`, or nothing.
    std::optional<QString> locationID(const QUuid& uuid) const;
    // Forgets every id outside `kept` together with its UUID.
    void prune(const QSet<QString>& kept);

    qsizetype size() const { return m_map.size(); }

private:
    QHash<QString, QUuid> m_map;
    QHash<QUuid, QString> m_reverseMap;
};
