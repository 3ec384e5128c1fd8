#pragma once

#include <QFile>
#include <QObject>
#include <QUrl>

#include <memory>

// The source a media player plays a local file from, whatever the file's name: the file is
// opened by its bytes off the main thread, and the player is given a name of that open file
// ("/proc/self/fd/N"), which it can read. A player handed the file's own URL would look up the
// name's text form, not its bytes. Held open for as long as this object lives. Main thread.
class LocalMediaSource : public QObject {
    Q_OBJECT
public:
    // Starts opening `url`; `ready` follows once, on the main thread: the name of the open file,
    // or `url` itself when it is not a regular file that can be read (the player then says so
    // in its own way).
    explicit LocalMediaSource(const QUrl& url, QObject* parent = nullptr);
    ~LocalMediaSource() override;

signals:
    void ready(const QUrl& source);

private:
    std::shared_ptr<QFile> m_file;
};
