#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Tells an auxiliary window's controller that the window is closing: `onClose` runs once for
// every close event the window accepts. Child of the window, so it lives exactly as long.
// Main thread only.
class WindowCloseBridge : public QObject {
    Q_OBJECT
public:
    WindowCloseBridge(QWidget* window, std::function<void()> onClose);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onClose;
};
