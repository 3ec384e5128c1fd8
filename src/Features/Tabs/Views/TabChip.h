#pragma once

#include "Features/Tabs/ViewModels/TabBarViewModel.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QWidget>

#include <optional>

// The rounded label of one tab in a panel's tab bar: remote and search symbols, the title and a
// close button at the trailing end. It draws the state the bar gives it and reports clicks,
// menu choices, drags and drops through its signals; it changes no model itself. Only tab
// payloads dragged inside this process are accepted as drops. Main thread only.
class TabChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCloseSize = 16;
    static constexpr int kMinimumWidth = 110;
    static constexpr int kIdealWidth = 180;
    static constexpr int kMaximumWidth = 220;
    static constexpr int kTitleRoomBesideClose = 40;

    struct Look {
        QFont titleFont;
        double outlineOpacity = 0.5;
        // The bar's foreground, or nothing for the platform's.
        std::optional<QColor> foreground;
    };

    explicit TabChip(QWidget* parent = nullptr);

    // `width` of zero lets the chip size itself (110 to 220 points, ideally 180).
    void setState(const TabChipState& state, const Look& look);
    const TabChipState& state() const { return m_state; }
    // The payload a drag of this chip carries.
    void setDragPayload(const TabDragPayload& payload) { m_payload = payload; }

    bool isHovering() const { return m_hovering; }
    // The chip has a close button: closable and active, or closable and wide enough that the
    // button beside the title leaves it whole or `kTitleRoomBesideClose` points of it.
    bool offersCloseButton() const;
    // The close button is shown: offered and hovered or active.
    bool showsCloseButton() const;
    // An empty 16-point space stands at the end instead, so that the title does not shift and
    // the button never appears over it.
    bool reservesCloseSpace() const;
    QRect closeButtonRect() const;
    Qt::TextElideMode titleElideMode() const;

    QSize sizeHint() const override;

signals:
    void selectRequested();
    void closeRequested();
    void closeFromMenuRequested();
    void closeOthersRequested();
    // A middle click on a tab that may close.
    void middleClicked();
    void payloadDropped(const TabDragPayload& payload);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QColor primary() const;
    QRect contentRect() const;
    // The content without the symbols in front of the title: the title and the close area.
    QRect titleAndCloseRect() const;

    TabChipState m_state;
    Look m_look;
    TabDragPayload m_payload;
    bool m_hovering = false;
    std::optional<QPoint> m_pressPosition;
    bool m_pressOnClose = false;
    bool m_middlePressed = false;
};
