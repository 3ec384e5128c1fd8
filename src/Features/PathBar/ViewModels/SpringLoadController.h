#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

// Opens a folder once a drag has rested on it: a new folder arms a one-shot timer (0.5 s), the
// same folder keeps it, none or the panel's own folder disarms. After it fires it ignores further
// folders until the drag passes over empty space or ends. Main thread.
class SpringLoadController : public QObject {
    Q_OBJECT
public:
    explicit SpringLoadController(std::chrono::milliseconds delay = std::chrono::milliseconds(500),
                                  QObject* parent = nullptr);

    void hover(const std::optional<QUrl>& folder, const QUrl& currentFolder,
               std::function<void(const QUrl&)> onFire);
    // Cancels the timer and forgets the armed folder; the suppression stays.
    void leaveFolder();

    std::chrono::milliseconds delay() const { return m_timer.intervalAsDuration(); }
    const std::optional<QUrl>& armedFolder() const { return m_armedFolder; }
    bool suppressedUntilLeave() const { return m_suppressedUntilLeave; }
    void setSuppressedUntilLeave(bool value) { m_suppressedUntilLeave = value; }

private:
    QTimer m_timer;
    std::optional<QUrl> m_armedFolder;
    QUrl m_currentFolder;
    std::function<void(const QUrl&)> m_onFire;
    bool m_suppressedUntilLeave = false;
};
