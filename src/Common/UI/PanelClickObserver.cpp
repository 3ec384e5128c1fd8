#include "Common/UI/PanelClickObserver.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

PanelClickObserver::PanelClickObserver(QWidget* view, std::function<void()> onClickInside)
    : QObject(view)
    , m_view(view)
    , m_onClickInside(std::move(onClickInside))
{
    qApp->installEventFilter(this);
}

void PanelClickObserver::setOnClickInside(std::function<void()> onClickInside)
{
    m_onClickInside = std::move(onClickInside);
}

bool PanelClickObserver::eventFilter(QObject* watched, QEvent* event)
{
    // Clicks are seen once, where the window system delivers them: at the top-level window, in
    // its coordinates, before any widget had a chance to take them.
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!window || mouse->button() != Qt::LeftButton || !m_view || !m_view->isVisible())
        return false;
    QWidget* topLevel = m_view->window();
    if (!topLevel || topLevel->windowHandle() != window)
        return false;
    const QRect area(m_view->mapTo(topLevel, QPoint(0, 0)), m_view->size());
    if (area.contains(mouse->position().toPoint()) && m_onClickInside)
        m_onClickInside();
    return false;
}
