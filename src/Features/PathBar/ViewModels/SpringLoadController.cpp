/*
 * Holds at most one armed folder, with the callback and the current folder given when it was
 * armed. hover() arms, keeps or disarms it, and the timer's handler disarms it before calling
 * back. After firing, a flag blocks new arming until hover() is given no folder or a caller clears
 * it.
 */
#include "Features/PathBar/ViewModels/SpringLoadController.h"

namespace {

QString standardPath(const QUrl& url)
{
    return url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash).toLocalFile();
}

} // namespace

SpringLoadController::SpringLoadController(std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_armedFolder)
            return;
        const QUrl folder = *m_armedFolder;
        m_armedFolder.reset();
        if (standardPath(folder) == standardPath(m_currentFolder))
            return;
        // Set before the callback, so that a hover() made from inside it arms nothing.
        m_suppressedUntilLeave = true;
        if (m_onFire)
            m_onFire(folder);
    });
}

void SpringLoadController::hover(const std::optional<QUrl>& folder, const QUrl& currentFolder,
                                 std::function<void(const QUrl&)> onFire)
{
    if (!folder) {
        m_timer.stop();
        m_armedFolder.reset();
        m_suppressedUntilLeave = false;
        return;
    }
    if (m_suppressedUntilLeave || standardPath(*folder) == standardPath(currentFolder)) {
        m_timer.stop();
        m_armedFolder.reset();
        return;
    }
    // Returning lets the timer run on; a restart on every report would keep postponing the firing.
    if (m_armedFolder && standardPath(*m_armedFolder) == standardPath(*folder))
        return;
    m_armedFolder = folder;
    m_currentFolder = currentFolder;
    m_onFire = std::move(onFire);
    m_timer.start();
}

void SpringLoadController::leaveFolder()
{
    m_timer.stop();
    m_armedFolder.reset();
}
