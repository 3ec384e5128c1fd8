#pragma once

#include "Features/Panes/ViewModels/PaneLayoutGeometry.h"

#include <QPointF>
#include <QWidget>

#include <optional>

class PaneDividerCursor;
class UserDefaults;

// The transparent hit strip of one divider: hovering shows the resize cursor, dragging writes
// the divider's ratio key on every move. A drag measures from the ratio shown when it began.
class PaneDividerHandle : public QWidget {
    Q_OBJECT
public:
    PaneDividerHandle(PaneDividerCursor& cursor, UserDefaults& defaults, QWidget* parent);

    // The divider's geometry of the latest layout pass.
    void setDivider(const PaneDividerGeometry& divider);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PaneDividerCursor& m_cursor;
    UserDefaults& m_defaults;
    PaneDividerGeometry m_divider;
    std::optional<QPointF> m_pressPosition;
    bool m_dragging = false;
    std::optional<double> m_dragStart;
};
