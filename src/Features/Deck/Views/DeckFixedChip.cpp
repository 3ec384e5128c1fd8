#include "Features/Deck/Views/DeckFixedChip.h"

#include "Common/UI/SymbolIcon.h"
#include "Features/Deck/Views/DeckPopupList.h"

DeckFixedChip::DeckFixedChip(const QString& symbol, const QString& toolTip, int popupMinimumWidth,
                             QWidget* parent)
    : QToolButton(parent)
    , m_popupMinimumWidth(popupMinimumWidth)
{
    setAutoRaise(true);
    setIcon(SymbolIcon::icon(symbol));
    setIconSize(QSize(15, 15));
    setToolTip(toolTip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setContentsMargins(6, 0, 0, 0);
    connect(this, &QToolButton::clicked, this, &DeckFixedChip::togglePopup);
}

DeckFixedChip::~DeckFixedChip()
{
    if (m_popup)
        m_popup->deleteLater();
}

void DeckFixedChip::togglePopup()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    m_popup = new DeckPopupList(m_popupMinimumWidth, this);
    fillPopup(*m_popup);
    m_popup->popup(mapToGlobal(QPoint(0, height())));
}

void DeckFixedChip::refreshPopup()
{
    if (m_popup)
        fillPopup(*m_popup);
}
