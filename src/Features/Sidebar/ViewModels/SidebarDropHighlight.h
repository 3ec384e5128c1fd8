#pragma once

#include <QObject>
#include <QUuid>

#include <optional>

// The one drop-target mark shared by a group of sidebar targets (all rows, or all section
// headers): at most one of them shows its insertion line at a time. A target that is left clears
// the mark only when no other target has claimed it meanwhile. Main thread only.
class SidebarDropHighlight : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<QUuid> targetID() const { return m_targetID; }
    // Emits `changed` only when the value differs.
    void setTargetID(const std::optional<QUuid>& id);
    // Clears the mark when it still names `id`.
    void clearIfTarget(const QUuid& id);

signals:
    void changed();

private:
    std::optional<QUuid> m_targetID;
};
