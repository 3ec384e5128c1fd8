#include "AppStateTest.h"

#include "App/MainWindow.h"

std::unique_ptr<MainWindow> AppStateTest::showDualPaneWindow()
{
    auto window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, *defaults});
    window->resize(1400, 900);
    window->show();
    window->setPaneMode(PaneStartupMode::dual);
    return window;
}
