#include "RcloneSftpServer.h"

#include "ServerProcessStop.h"
#include "TestServerFolder.h"
#include "TestServerPort.h"

#include <QDir>
#include <QFile>

const QString RcloneSftpServer::userName = QStringLiteral("tprclone");
const QString RcloneSftpServer::password = QStringLiteral("tp-rclone-Test-5120");

namespace {

bool runKeyTool(const QString& program, const QStringList& arguments, QString* error,
                QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)
        || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + process.errorString() + u' '
                 + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

} // namespace

RcloneSftpServer::RcloneSftpServer()
    : m_dir(makeTestServerFolder())
{
}

RcloneSftpServer::~RcloneSftpServer()
{
    stop();
}

QString RcloneSftpServer::rootPath() const
{
    return m_dir->filePath(QStringLiteral("root"));
}

bool RcloneSftpServer::start(QString* error)
{
    if (!m_dir->isValid() || !QDir().mkpath(rootPath())) {
        *error = QStringLiteral("no server folder");
        return false;
    }
    const QString hostKey = m_dir->filePath(QStringLiteral("host_key"));
    QByteArray listing;
    if (!runKeyTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), hostKey},
                 error)
        || !runKeyTool(QStringLiteral("ssh-keygen"),
                    {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                     QStringLiteral("-f"), hostKey + QStringLiteral(".pub")},
                    error, &listing))
        return false;
    m_fingerprint = QString::fromUtf8(listing).split(u' ').value(1);

    // Its own home, configuration and cache: nothing of the machine's user is read or written.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir->filePath(QStringLiteral("rclone.log")),
                                    QIODevice::Append);
    // A port taken between the probe and rclone's bind ends rclone: it starts again on another.
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_port = TestServerPort::freeLoopbackPort();
        m_process.start(
            QStringLiteral("rclone"),
            {QStringLiteral("serve"), QStringLiteral("sftp"), rootPath(), QStringLiteral("--addr"),
             QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("--user"), userName,
             QStringLiteral("--pass"), password, QStringLiteral("--key"), hostKey,
             QStringLiteral("--config"), m_dir->filePath(QStringLiteral("rclone.conf")),
             QStringLiteral("--cache-dir"), m_dir->filePath(QStringLiteral("cache"))});
        if (!m_process.waitForStarted(10000)) {
            *error = QStringLiteral("rclone did not start: ") + m_process.errorString();
            return false;
        }
        if (TestServerPort::waitUntilListening(m_process, quint16(m_port), 60000))
            return true;
        if (m_process.state() != QProcess::NotRunning)
            break;
        m_process.waitForFinished(5000);
    }
    m_process.kill();
    m_process.waitForFinished(5000);
    *error = QStringLiteral("rclone did not listen: ") + log();
    return false;
}

void RcloneSftpServer::stop()
{
    stopServerProcess(m_process);
}

QString RcloneSftpServer::log() const
{
    QFile file(m_dir->filePath(QStringLiteral("rclone.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
