#include "Features/Tray/Views/TrayWindowAccess.h"

#include <QApplication>
#include <QWidget>

namespace {

std::function<void()>& newWindowHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

namespace TrayWindowAccess {

void showMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isWindow() || widget->objectName() != QLatin1String("main"))
            continue;
        if (widget->isMinimized())
            widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        widget->show();
        widget->raise();
        widget->activateWindow();
        return;
    }
    if (newWindowHandler())
        newWindowHandler()();
}

void setNewWindowHandler(std::function<void()> handler)
{
    newWindowHandler() = std::move(handler);
}

} // namespace TrayWindowAccess
