#include "LaunchedTestServer.h"

#include "Support/ServerProcessStop.h"
#include "Support/TestServerFolder.h"
#include "Support/TestServerPort.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

LaunchedTestServer::LaunchedTestServer(const QString& launcher, const QStringList& arguments,
                                       int listenMilliseconds)
    : m_launcher(TestSupport::sourcePath(launcher))
    , m_arguments(arguments)
    , m_listenMilliseconds(listenMilliseconds)
{
    // A port taken between the probe and the server's bind ends the server: it starts again on
    // another.
    Start outcome = Start::ended;
    for (int attempt = 0; attempt < 10 && outcome == Start::ended; ++attempt)
        outcome = start();
    if (!isRunning())
        ADD_FAILURE() << QFileInfo(launcher).completeBaseName().toStdString()
                      << " did not start: " << m_process.readAll().toStdString();
}

LaunchedTestServer::~LaunchedTestServer()
{
    stop();
}

void LaunchedTestServer::stop()
{
    stopServerProcess(m_process);
}

bool LaunchedTestServer::relaunch()
{
    stop();
    // The port was just given up: a test on the same machine may take it meanwhile, and the
    // server then ends at once.
    return launch() == Start::listening;
}

LaunchedTestServer::Start LaunchedTestServer::start()
{
    stop();
    m_dir = makeTestServerFolder();
    m_port = TestServerPort::freeLoopbackPort();
    return launch();
}

LaunchedTestServer::Start LaunchedTestServer::launch()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The test binary lies in <build>/tests; a server the machine lacks is unpacked under
    // <build>/test-tools.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("TESSAPLUME_BUILD_DIR"),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral("bash"),
                    QStringList{m_launcher, m_dir->path(), QString::number(m_port)} + m_arguments);
    if (!m_process.waitForStarted(5000))
        return Start::hung;
    // The launcher becomes the server, which listens itself.
    if (TestServerPort::waitUntilListening(m_process, quint16(m_port), m_listenMilliseconds))
        return Start::listening;
    if (m_process.state() == QProcess::NotRunning)
        return Start::ended;
    stop();
    return Start::hung;
}

bool LaunchedTestServer::isRunning() const
{
    return m_process.state() == QProcess::Running && m_port != 0;
}
