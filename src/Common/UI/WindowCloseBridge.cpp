#include "Common/UI/WindowCloseBridge.h"

#include <QCloseEvent>
#include <QWidget>

WindowCloseBridge::WindowCloseBridge(QWidget* window, std::function<void()> onClose)
    : QObject(window)
    , m_onClose(std::move(onClose))
{
    Q_ASSERT(m_onClose);
    window->installEventFilter(this);
}

bool WindowCloseBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == parent()) {
        // Let the window decide first; only a close it accepts counts.
        auto* window = static_cast<QWidget*>(watched);
        window->removeEventFilter(this);
        QCoreApplication::sendEvent(window, event);
        window->installEventFilter(this);
        if (event->isAccepted())
            m_onClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
