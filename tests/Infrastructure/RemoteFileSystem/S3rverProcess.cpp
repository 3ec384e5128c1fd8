#include "S3rverProcess.h"

#include "LoopbackCertificate.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString scriptPath()
{
    return TestSupport::sourcePath(QStringLiteral("scripts/test-servers/s3rver.sh"));
}

} // namespace

int S3rverProcess::freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool S3rverProcess::start(const QStringList& buckets)
{
    const LoopbackCertificate& certificate = LoopbackCertificate::shared();
    m_data = TestSupport::makeScratchDir();
    m_port = freeLoopbackPort();
    QStringList arguments{scriptPath(), QString::number(m_port), m_data->path(),
                          certificate.certificatePath, certificate.keyPath};
    arguments += buckets;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The test binary lies in <build>/tests; the emulator is installed under <build>/test-tools.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("TESSAPLUME_BUILD_DIR"),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral("bash"), arguments);
    // The first start installs the emulator, which takes longer than a start.
    const QDeadlineTimer deadline(180000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning) {
            ADD_FAILURE() << "s3rver exited: " << m_process.readAllStandardOutput().toStdString();
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(100);
    }
    ADD_FAILURE() << "s3rver did not start on port " << m_port;
    return false;
}

S3rverProcess::~S3rverProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}
