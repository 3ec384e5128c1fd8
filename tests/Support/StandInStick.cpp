#include "Support/StandInStick.h"

#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

StandInStick::StandInStick(const QString& mountPoint)
    : m_mountPoint(mountPoint)
{
    QDir().mkpath(mountPoint);
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return;
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("/usr/bin/python3"),
                   {TestSupport::sourcePath(QStringLiteral("scripts/test-servers/stand-in-stick.py")),
                    mountPoint, QString::fromLatin1(device())});
    m_mounted = QTest::qWaitFor([&] { return isInMountTable(); }, 20000);
}

StandInStick::~StandInStick()
{
    if (isInMountTable())
        QProcess::execute(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    m_server.kill();
    m_server.waitForFinished(10000);
}

QByteArray StandInStick::device() const
{
    return devicePrefix + QByteArray::number(QCoreApplication::applicationPid());
}

bool StandInStick::isInMountTable() const
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    return table.open(QIODevice::ReadOnly)
           && table.readAll().contains(device() + ' ' + QFile::encodeName(m_mountPoint) + ' ');
}

void StandInStick::unmount()
{
    QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), m_mountPoint});
}
