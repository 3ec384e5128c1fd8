#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/TransferCenter.h"
#include "Features/QuickLook/ViewModels/QuickLookController.h"
#include "Features/QuickLook/Views/QuickLookPanelWindow.h"
#include "Infrastructure/Persistence/ObjectStore.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaplume"));
    QApplication::setOrganizationDomain(QStringLiteral("quenby.co"));
    QApplication::setDesktopFileName(QStringLiteral("co.quenby.Tessaplume"));

    AppStartup::prepareServices();

    QString failure;
    const std::unique_ptr<ObjectStore> store =
        AppStartup::openObjectStore(ObjectStore::defaultFilePath(), failure);
    if (!store) {
        std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
        // Nobody could answer a dialog on the offscreen platform (tests, CI).
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QMessageBox::critical(nullptr, QStringLiteral("Tessaplume"), failure);
        return EXIT_FAILURE;
    }

    // Lives as long as the process; every panel queues its long file jobs here.
    TransferCenter transferCenter;
    AppRuntime::setTransferCenter(&transferCenter);

    QuickLookPanelWindow quickLookPanel;
    QuickLookController::shared().setPanel(&quickLookPanel);

    MainWindow window;
    window.show();
    return app.exec();
}
