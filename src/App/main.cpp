#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/UI/AppearanceModeApplier.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/LaunchArguments.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/ThemeManager.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Common/Utilities/UpdateCheckCoordinator.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Features/Application/AppLifecycle.h"
#include "Features/Preview/Views/MediaPreviews.h"
#include "Features/Tray/Views/TrayController.h"
#include "Features/Tray/Views/TrayWindowAccess.h"
#include "Features/QuickLook/ViewModels/QuickLookController.h"
#include "Features/QuickLook/Views/QuickLookPanelWindow.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Decoders/DecoderLibrary.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Logging/MainThreadWatchdog.h"
#include "Infrastructure/OnDemandLibraries/OnDemandLibrary.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"
#include "Infrastructure/Platform/ExitRelay.h"
#include "Infrastructure/Platform/LoginItemService.h"
#include "Infrastructure/Platform/QuitDeadline.h"
#include "Infrastructure/Platform/SingleInstance.h"
#include "Infrastructure/Platform/StagingSweep.h"
#include "Infrastructure/Platform/TerminationSignals.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/X11WindowProcess.h"
#include "Infrastructure/Update/AppBundleInfo.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Says which launch arguments name nothing the app can open: a folder that does not exist, a file,
// a URL of another kind.
void reportRefused(const QStringList& refused, QWidget* window)
{
    if (refused.isEmpty())
        return;
    const QString text =
        L10n::format(QStringLiteral("launch.refused %@"), {refused.join(u'\n')});
    AppLog::notice(LogCategory::urlAction, text);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessaplume"), text,
                                QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("launchRefused"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->open();
}

} // namespace

int main(int argc, char** argv)
{
    // Whoever started the app waits for this process; the app runs in a child of it.
    ExitRelay::split();
    AppStartup::tracePhase("main");
    AppLog::installCrashHandlers();
    // The arguments as the caller's bytes, before Qt takes what looks like its options.
    const QString workingFolder = LaunchArguments::workingFolder();
    LaunchArguments::CommandLine commandLine =
        LaunchArguments::parted(argc, argv, FileNameBytes::fromText(workingFolder));
    int qtArgc = int(commandLine.qtArguments.size());
    commandLine.qtArguments.push_back(nullptr);
    QApplication app(qtArgc, commandLine.qtArguments.data());
    AppStartup::tracePhase("application");
    if (ExitRelay::relayProcess() != 0)
        X11WindowProcess::nameAs(ExitRelay::relayProcess(), &app);
    QApplication::setApplicationName(QStringLiteral("Tessaplume"));
    QApplication::setApplicationVersion(QStringLiteral(TESSAPLUME_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("quenby.co"));
    QApplication::setDesktopFileName(QStringLiteral("co.quenby.Tessaplume"));
    AppBundleInfo::setCurrent(
        {QStringLiteral(TESSAPLUME_VERSION), QStringLiteral(TESSAPLUME_BUILD)});

    // One process per user: a later start hands its folder or URL over and leaves.
    // What Qt left is no option of its: the app's, to be opened or refused.
    for (int index = 1; index < qtArgc; ++index)
        commandLine.arguments.append(FileNameBytes::toText(commandLine.qtArguments[size_t(index)]));
    const QStringList arguments =
        LaunchArguments::absolutised(commandLine.arguments, workingFolder);
    SingleInstance instance;
    switch (instance.claim(arguments)) {
    case SingleInstance::Claim::primary:
        break;
    case SingleInstance::Claim::handedOver:
        return EXIT_SUCCESS;
    case SingleInstance::Claim::handOverFailed:
        AppStartup::reportUnansweredInstance();
        return EXIT_FAILURE;
    case SingleInstance::Claim::unavailable:
        AppStartup::reportUnavailableInstance(instance.failure()->path, instance.failure()->reason);
        return EXIT_FAILURE;
    }

    AppStartup::preloadImageFormats();
    AppStartup::prepareServices();
    AppStartup::sweepTransferLeftovers();
    AppLog::action(LogCategory::lifecycle,
                   QStringLiteral("app launched — build ") + QStringLiteral(TESSAPLUME_BUILD));
    MainThreadWatchdog::shared().start();
    // Logout and shutdown end the app with SIGTERM: quit in order, so nothing the user did is lost.
    // A signal that comes before the event loop runs is read once it does.
    QuitDeadline::prepare(EXIT_SUCCESS);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [](int signal) {
        AppLog::action(LogCategory::lifecycle,
                       QStringLiteral("quitting on signal %1").arg(signal));
        QCoreApplication::quit();
    });
    // Drag-out copies of remote files from earlier runs; off the main thread. The user's
    // launchers folder is the Applications place: a fresh account lacks it, and a place that
    // does not exist would show its parent instead.
    BlockingWorkPool::instance()->start([] {
        StagingSweep::sweep(AppFolders::privateTemporary(), QDateTime::currentDateTimeUtc());
        QDir().mkpath(XdgFolders::userApplications());
    });

    AppStartup::tracePhase("services");
    QString failure;
    QString recoveryNotice;
    const std::unique_ptr<ObjectStore> store =
        AppStartup::openObjectStore(ObjectStore::defaultFilePath(), failure, &recoveryNotice);
    if (!store) {
        std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
        // Nobody could answer a dialog on the offscreen platform (tests, CI).
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QMessageBox::critical(nullptr, QStringLiteral("Tessaplume"), failure);
        return EXIT_FAILURE;
    }

    // Said in the window with every other damaged state file.
    if (!recoveryNotice.isEmpty())
        DamagedStateNotices::shared().add(recoveryNotice);
    AppStartup::tracePhase("store");
    // These live as long as the process; panels queue their long file jobs on the centre.
    const std::unique_ptr<WorkspaceStore> workspaces = WorkspaceStore::bootstrap();
    TransferCenter transferCenter;
    AppRuntime::setTransferCenter(&transferCenter);
    AppRuntime::setModelContext(&store->mainContext());

    QuickLookPanelWindow quickLookPanel;
    QuickLookController::shared().setPanel(&quickLookPanel);

    AppearanceModeApplier::follow(UserDefaults::standard(), &app);
    MainWindow window({*store, *workspaces, transferCenter, UserDefaults::standard()});
    window.setObjectName(QStringLiteral("main"));
    AppStartup::tracePhase("window");
    AppStartup::traceFirstPaint(window);
    TrayWindowAccess::setNewWindowHandler([&window] { window.bringToFront(); });
    LoginItemService loginItem;
    AppLifecycle delegate(
        {UserDefaults::standard(), NotificationCenter::defaultCenter(), loginItem,
         [&store, &workspaces] {
             return std::make_unique<TrayController>(TrayController::Services{
                 store->mainContext(), workspaces.get(), UserDefaults::standard(),
                 [] { SettingsView::open(UserDefaults::standard()); }});
         },
         [] { UpdateCheckCoordinator::shared().runCheck(true); },
         [] { UpdateCheckCoordinator::shared().checkOnLaunchIfDue(); }});
    // Quitting ends in a bounded time, whatever it waits for; the countdown starts before the save.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                     [] { QuitDeadline::start(); });
    // The delegate announces the end first; the window saves and releases on that announcement.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.prepareForQuit(); });
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window,
                     [&window](const QStringList& handedOver) {
                         reportRefused(
                             LaunchArguments::route(handedOver, URLActionHandler::shared()),
                             &window);
                         // Also a window closed to the tray, or by a user without a tray.
                         window.bringToFront();
                     });
    // Settings that cannot be written are said once, not lost in silence.
    QObject::connect(&UserDefaults::standard(), &UserDefaults::writeFailed, &window,
                     [&window](const QString& reason) {
                         auto* box =
                             new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessaplume"),
                                             reason, QMessageBox::Ok, &window);
                         box->setAttribute(Qt::WA_DeleteOnClose);
                         box->setTextFormat(Qt::PlainText);
                         box->open();
                     });
    const QStringList refused = LaunchArguments::route(arguments, URLActionHandler::shared());
    window.show();
    reportRefused(refused, &window);
    delegate.applicationDidFinishLaunching();
    // The media and picture decoder libraries, and the network and archive libraries, load once
    // the window is up, off the main thread, so that neither start-up nor the first preview,
    // picture, remote folder or archive waits for them.
    QTimer::singleShot(500, &window, [] {
        BlockingWorkPool::instance()->start(&MediaPreviews::preload);
        BlockingWorkPool::instance()->start(&DecoderLibrary::preload);
        BlockingWorkPool::instance()->start(&OnDemandLibraries::preload);
    });
    ThemeManager::shared().seedBundledThemesIfNeeded(ThemeManager::shippedThemesFolder(),
                                                     QStringLiteral(TESSAPLUME_BUILD));
    AppStartup::tracePhase("shown");
    static int quitStatus = EXIT_SUCCESS;
    quitStatus = app.exec();
    workspaces->waitForWrites();
    // Whoever started the app learns that it has ended once its window and its single-instance
    // claim are gone (they go with main's locals), before the pools wait for their last calls.
    qAddPostRoutine([] { ExitRelay::announce(quitStatus); });
    return quitStatus;
}
