#include "Support/StandInStick.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/ProgramCommand.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>

StandInStick::StandInStick(const QString& mountPoint)
    : m_mountPoint(mountPoint)
{
    ::mkdir(FileNameBytes::fromText(mountPoint).constData(), 0755);
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return;
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(
        QStringLiteral("/usr/bin/python3"),
        {TestSupport::sourcePath(QStringLiteral("scripts/test-servers/stand-in-stick.py")),
         QString::fromLatin1(FileNameBytes::fromText(mountPoint).toHex()),
         QString::fromLatin1(device())});
    m_mounted = QTest::qWaitFor([&] { return isInMountTable(); }, 20000);
}

StandInStick::~StandInStick()
{
    if (isInMountTable())
        ProgramCommand::run(
            {"fusermount3", {"-u", "-z", FileNameBytes::fromText(m_mountPoint)}, {}},
            QDeadlineTimer(20000));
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
    // The table escapes a space, tab, line feed and backslash as three octal digits.
    QByteArray escaped;
    for (const char byte : FileNameBytes::fromText(m_mountPoint)) {
        if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\\')
            escaped +=
                '\\'
                + QByteArray::number(static_cast<unsigned char>(byte), 8).rightJustified(3, '0');
        else
            escaped += byte;
    }
    return table.open(QIODevice::ReadOnly)
           && table.readAll().contains(device() + ' ' + escaped + ' ');
}

void StandInStick::unmount()
{
    ProgramCommand::run({"fusermount3", {"-u", FileNameBytes::fromText(m_mountPoint)}, {}},
                        QDeadlineTimer(20000));
}
