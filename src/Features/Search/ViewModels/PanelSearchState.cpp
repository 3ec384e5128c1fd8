#include "Features/Search/ViewModels/PanelSearchState.h"

PanelSearchState::PanelSearchState(QObject* parent)
    : QObject(parent)
    , m_service(new SpotlightSearchService(this))
{
}

void PanelSearchState::setIsActive(bool value)
{
    if (m_isActive == value)
        return;
    m_isActive = value;
    emit isActiveChanged();
}

void PanelSearchState::close()
{
    setIsActive(false);
    m_service->setResults({});
}
