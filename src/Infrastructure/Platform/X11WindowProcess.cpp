#include "Infrastructure/Platform/X11WindowProcess.h"

#include "Infrastructure/Platform/X11Xdnd.h"

#include <QCoreApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

namespace {

// Qt names this process when it makes a window's X window; the name is set again just after,
// before the window is mapped and the window manager reads it.
class WindowProcessNamer final : public QObject {
public:
    WindowProcessNamer(pid_t process, xcb_connection_t* connection, QObject* owner)
        : QObject(owner)
        , m_process(quint32(process))
        , m_connection(connection)
        , m_property(X11Xdnd::atom(connection, "_NET_WM_PID"))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::PlatformSurface
            || static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                   != QPlatformSurfaceEvent::SurfaceCreated)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && window->isTopLevel() && m_property != XCB_NONE)
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                                m_property, XCB_ATOM_CARDINAL, 32, 1, &m_process);
        return false;
    }

private:
    quint32 m_process;
    xcb_connection_t* m_connection;
    xcb_atom_t m_property;
};

} // namespace

namespace X11WindowProcess {

void nameAs(pid_t process, QObject* owner)
{
    xcb_connection_t* connection = X11Xdnd::appConnection();
    if (!connection || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(
        new WindowProcessNamer(process, connection, owner));
}

} // namespace X11WindowProcess
