#include "S3rverProcess.h"

#include "LoopbackCertificate.h"
#include "Support/ServerProcessStop.h"
#include "Support/TestServerPort.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

QString scriptPath()
{
    return TestSupport::sourcePath(QStringLiteral("scripts/test-servers/s3rver.sh"));
}

} // namespace

bool S3rverProcess::start(const QStringList& buckets)
{
    const LoopbackCertificate& certificate = LoopbackCertificate::shared();
    m_data = TestSupport::makeScratchDir();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The test binary lies in <build>/tests; the emulator is installed under <build>/test-tools.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("TESSAPLUME_BUILD_DIR"),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    m_process.setProcessEnvironment(environment);
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_port = TestServerPort::freeLoopbackPort();
        QStringList arguments{scriptPath(), QString::number(m_port), m_data->path(),
                              certificate.certificatePath, certificate.keyPath};
        arguments += buckets;
        m_process.start(QStringLiteral("bash"), arguments);
        // The launcher becomes the emulator, which listens itself; the first start installs
        // it, which takes longer than a start.
        if (TestServerPort::waitUntilListening(m_process, quint16(m_port), 180000))
            return true;
        if (m_process.state() != QProcess::NotRunning)
            break;
        m_process.waitForFinished(5000);
    }
    ADD_FAILURE() << "s3rver did not listen on port " << m_port << ": "
                  << m_process.readAllStandardOutput().toStdString();
    return false;
}

S3rverProcess::~S3rverProcess()
{
    stopServerProcess(m_process);
}
