#pragma once

#include "Features/Deck/Views/DeckPopupList.h"

#include <QPointer>
#include <QToolButton>

// Base of the deck's fixed chips: a bare 15-point symbol with a tooltip that toggles a popup list
// hanging below it. Subclasses fill the list, and call `refreshPopup` when its data changes while
// it is open. Main thread only.
class DeckFixedChip : public QToolButton {
    Q_OBJECT

public:
    DeckFixedChip(const QString& symbol, const QString& toolTip, int popupMinimumWidth,
                  QWidget* parent = nullptr);
    ~DeckFixedChip() override;

    DeckPopupList* popup() const { return m_popup; }
    void togglePopup();

protected:
    virtual void fillPopup(DeckPopupList& popup) = 0;
    void refreshPopup();

private:
    int m_popupMinimumWidth;
    QPointer<DeckPopupList> m_popup;
};
