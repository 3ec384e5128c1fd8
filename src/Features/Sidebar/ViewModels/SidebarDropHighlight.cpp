#include "Features/Sidebar/ViewModels/SidebarDropHighlight.h"

void SidebarDropHighlight::setTargetID(const std::optional<QUuid>& id)
{
    if (m_targetID == id)
        return;
    m_targetID = id;
    emit changed();
}

void SidebarDropHighlight::clearIfTarget(const QUuid& id)
{
    if (m_targetID == id)
        setTargetID(std::nullopt);
}
