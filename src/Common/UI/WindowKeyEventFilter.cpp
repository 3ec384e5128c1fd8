#include "Common/UI/WindowKeyEventFilter.h"

#include "Common/UI/WindowCommandWidgetHooks.h"
#include "Common/Utilities/WindowCommandRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

bool isTypingKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers commandKeys =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !(event.modifiers() & commandKeys);
}

} // namespace

WindowKeyEventFilter::WindowKeyEventFilter(WindowCommandRouter& router, QObject* parent)
    : QObject(parent)
    , m_router(&router)
{
    qApp->installEventFilter(this);
}

WindowKeyEventFilter::~WindowKeyEventFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WindowKeyEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Events reach a widget's window handle before the widget; the widget's turn is the one.
    if (!m_router || !watched->isWidgetType())
        return false;

    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool claim = WindowCommandWidgetHooks::isTextEditor(static_cast<QWidget*>(watched))
                               ? isTypingKey(*key)
                               : m_router->commandForKey(*key).has_value();
        if (!claim)
            return false;
        key->accept();
        return true;
    }
    case QEvent::KeyPress:
        return m_router->matchKey(*static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        return m_router->handleMouseButton(static_cast<QMouseEvent*>(event)->button());
    default:
        return false;
    }
}
