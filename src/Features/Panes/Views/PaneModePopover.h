#pragma once

#include "Domain/Models/PaneStartupMode.h"

#include <QFrame>

#include <functional>
#include <optional>

// The list of the eleven pane layouts that the layout button opens: a check mark on the layout
// in use, each layout's pictogram, name and shortcut; the row under the pointer is highlighted and
// a click reports its layout. The owner switches the layout and closes the list.
class PaneModePopover : public QFrame {
    Q_OBJECT
public:
    PaneModePopover(PaneStartupMode current, std::function<void(PaneStartupMode)> onSelect,
                    std::function<QString(PaneStartupMode)> shortcutText,
                    QWidget* parent = nullptr);

    std::optional<PaneStartupMode> hovered() const { return m_hovered; }
    // The row widget of a layout (tests).
    QWidget* row(PaneStartupMode mode) const;

    // Ctrl with the layout's shortcut character, in the platform's notation.
    static QString defaultShortcutText(PaneStartupMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaneStartupMode m_current;
    std::function<void(PaneStartupMode)> m_onSelect;
    std::optional<PaneStartupMode> m_hovered;
    QList<QWidget*> m_rows;
};
