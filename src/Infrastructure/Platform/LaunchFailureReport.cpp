#include "Infrastructure/Platform/LaunchFailureReport.h"

#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QMutex>

namespace {

QMutex& presenterMutex()
{
    static QMutex mutex;
    return mutex;
}

LaunchFailureReport::Presenter& installedPresenter()
{
    static LaunchFailureReport::Presenter presenter;
    return presenter;
}

} // namespace

namespace LaunchFailureReport {

void report(const QString& what, const QString& reason)
{
    AppLog::error(LogCategory::general, what + QStringLiteral(": ") + reason);
    Presenter presenter;
    {
        QMutexLocker lock(&presenterMutex());
        presenter = installedPresenter();
    }
    if (presenter)
        MainThread::run([presenter, what, reason] { presenter(what, reason); });
}

void setPresenter(Presenter presenter)
{
    QMutexLocker lock(&presenterMutex());
    installedPresenter() = std::move(presenter);
}

} // namespace LaunchFailureReport
