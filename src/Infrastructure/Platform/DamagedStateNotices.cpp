#include "Infrastructure/Platform/DamagedStateNotices.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/MainThread.h"

DamagedStateNotices& DamagedStateNotices::shared()
{
    static DamagedStateNotices* const notices = [] {
        auto* made = new DamagedStateNotices;
        // A state file may first be read on a worker: the notices still belong to the main
        // thread, where `added` is heard.
        if (QCoreApplication::instance())
            made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return *notices;
}

void DamagedStateNotices::add(const QString& notice)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_notices.append(notice);
    }
    // Before the application object exists nobody listens yet; the window takes them at start.
    if (QCoreApplication::instance())
        MainThread::post([this] { emit added(); });
}

void DamagedStateNotices::addKept(const QString& noticeKey, const QString& filePath,
                                  const QString& keptAs)
{
    add(L10n::format(noticeKey, {FileNameBytes::displayed(keptAs.isEmpty() ? filePath : keptAs)}));
}

QStringList DamagedStateNotices::take()
{
    const QMutexLocker lock(&m_mutex);
    return std::exchange(m_notices, {});
}
