/*
 * Carries out the steps of a start that need no window, tells the user about a start that failed,
 * and prints timings of the start. The two reporters load the text table themselves, so they do
 * not depend on prepareServices having run. openObjectStore turns the store's exceptions into a
 * null pointer and a message, with one detour for a damaged store. The tracing functions share a
 * launch time read once from the environment and print nothing without it.
 */
#include "App/AppStartup.h"

#include "Common/UI/IconThemeFallback.h"
#include "Common/UI/LaunchFailureNotice.h"
#include "Domain/Models/StandardTag.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/TransferTargetJournal.h"
#include "Infrastructure/Logging/ActivityLogFileWriter.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Persistence/ObjectStoreError.h"
#include "Infrastructure/Persistence/StoreRecovery.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"

#include <QBuffer>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace AppStartup {

void prepareServices()
{
    L10n::loadTables(QStringLiteral(":/i18n/en"));
    StandardTag::loadLocalizedNames();
    ActivityLogFileWriter::installAsRemoteActivitySink();
    IconThemeFallback::install();
    LaunchFailureNotice::install();
}

namespace {

// On stderr and, on a real screen, in a dialog: nobody could answer one on the offscreen platform
// (tests, CI).
void reportFailedStart(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::critical(nullptr, QStringLiteral("Tessaplume"), message);
}

} // namespace

void reportUnansweredInstance()
{
    L10n::loadTables(QStringLiteral(":/i18n/en"));
    reportFailedStart(L10n::text("app.error.instance_not_answering"));
}

void reportUnavailableInstance(const QString& path, const QString& reason)
{
    L10n::loadTables(QStringLiteral(":/i18n/en"));
    reportFailedStart(L10n::format(QStringLiteral("app.error.instance_unavailable %@ %@"),
                                   {FileNameBytes::displayed(path), reason}));
}

void preloadImageFormats()
{
    BlockingWorkPool::instance()->start([] {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader(&nothing, "png").canRead();
    });
}

void sweepTransferLeftovers()
{
    BlockingWorkPool::instance()->start([] { TransferTargetJournal::sweepRecorded(); });
}

std::unique_ptr<ObjectStore> openObjectStore(const QString& filePath, QString& failure,
                                             QString* recoveryNotice)
{
    const QString prefix = QStringLiteral("Failed to initialize ModelContainer: ");
    try {
        return ObjectStore::open(filePath);
    } catch (const ObjectStoreError& error) {
        failure = prefix + error.description();
        if (StoreRecovery::actionFor(error.errorCase()) == StoreRecovery::Action::startFresh) {
            const QString kept = StoreRecovery::keepDamaged(filePath);
            // Only a file that was kept may give way to a fresh store. With an empty name control
            // falls through to the log and the null return below.
            if (!kept.isEmpty()) {
                AppLog::error(LogCategory::lifecycle,
                              failure + QStringLiteral("; kept as ") + kept
                                  + QStringLiteral(", starting with a fresh store"));
                if (recoveryNotice)
                    *recoveryNotice = StoreRecovery::noticeText(kept);
                // The second attempt gets a null recoveryNotice, so the text set above stays. When
                // it succeeds, failure still holds the first error: a caller must judge by the
                // returned pointer, not by whether failure is empty.
                return openObjectStore(filePath, failure, nullptr);
            }
        }
    } catch (const AppError& error) {
        failure = prefix + error.description();
    } catch (const std::exception& error) {
        failure = prefix + QString::fromUtf8(error.what());
    }
    AppLog::error(LogCategory::lifecycle, failure);
    return nullptr;
}

namespace {

qint64 traceLaunchNanoseconds()
{
    // Read at the first call and kept for the rest of the process. An unset variable and text that
    // does not begin with a number both give 0, which leaves tracing off.
    static const qint64 launch = [] {
        const char* value = std::getenv("TESSAPLUME_STARTUP_TRACE");
        return value ? std::atoll(value) : 0;
    }();
    return launch;
}

class FirstPaintTracer : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            tracePhase("first-paint");
            // Taken off at the first paint, so the line is printed once. deleteLater is used
            // because the object is still inside its own eventFilter here; returning false below
            // lets the window paint as usual.
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void tracePhase(const char* phase)
{
    const qint64 launch = traceLaunchNanoseconds();
    if (launch <= 0)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The main thread's CPU time since the process began (the dynamic loader's included): unlike
    // the wall time, barely moved by other load on the machine.
    timespec cpu{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    // The launch time is in nanoseconds and the clock in milliseconds. With a launch of 5000000000
    // and a clock of 5320, the first number is 5320 - 5000 = 320. CPU time of 1 s and 250000000 ns
    // prints as 1250.
    std::fprintf(stderr, "startup %s %lld %lld\n", phase,
                 static_cast<long long>(now - launch / 1000000),
                 static_cast<long long>(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000);
}

void traceFirstPaint(QWidget& window)
{
    if (traceLaunchNanoseconds() > 0)
        window.installEventFilter(new FirstPaintTracer(&window));
}

} // namespace AppStartup
