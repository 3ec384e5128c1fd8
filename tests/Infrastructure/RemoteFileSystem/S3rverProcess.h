#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The S3 emulator on a free loopback port, serving HTTPS with the loopback certificate, started
// through scripts/test-servers/s3rver.sh and stopped with the object. Its credentials are
// "S3RVER" / "S3RVER".
class S3rverProcess {
public:
    // Starts the emulator with `buckets`; returns false (after a test failure) when it does not
    // listen in time. A port taken before the emulator binds it ends the emulator, which then
    // starts again on another.
    bool start(const QStringList& buckets);
    ~S3rverProcess();

    int port() const { return m_port; }
    QString endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The folder where the emulator keeps its objects.
    QString dataPath() const { return m_data ? m_data->path() : QString(); }

private:
    QProcess m_process;
    std::unique_ptr<QTemporaryDir> m_data;
    int m_port = 0;
};
