#pragma once

#include <QWidget>

class QMouseEvent;

// A row of the menu-bar popover whose whole rectangle, empty parts included, takes a single
// click: a left press and release inside it emits `clicked`. A right click or a Ctrl-click
// (Control on macOS) emits `contextRequested` instead, on a later turn of the event loop and only
// while the row still exists. Main thread.
class TrayClickableRow : public QWidget {
    Q_OBJECT
public:
    explicit TrayClickableRow(QWidget* parent = nullptr);

signals:
    void clicked();
    void contextRequested(const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
