#include "Support/SilentMount.h"

#include "Support/StandInStick.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

void unmountLazily(const QString& mountPoint)
{
    QProcess::execute(QStringLiteral("fusermount3"),
                      {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint});
}

} // namespace

SilentMount::SilentMount(const QString& mountPoint, Silence silence)
    : m_mountPoint(mountPoint)
{
    clearStaleMounts();
    QDir().mkpath(mountPoint);
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return;
    QStringList arguments{
        TestSupport::sourcePath(QStringLiteral("scripts/test-servers/hanging-fuse.py")),
        mountPoint};
    if (silence == Silence::afterListing)
        arguments << QStringLiteral("--silent-after-listing");
    // The server ends with the test however the test ends: a server left behind would keep its
    // mount silent for good, and every process on the machine that looks at the mount table (the
    // app lists the mounted volumes) would wait on it.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server.start(QStringLiteral("/usr/bin/python3"), arguments);
    // Mounted once the kernel reports it; looking inside would already count as a listing.
    m_mounted = QTest::qWaitFor(
        [&] {
            QFile table(QStringLiteral("/proc/self/mounts"));
            return table.open(QIODevice::ReadOnly)
                   && table.readAll().contains(' ' + QFile::encodeName(mountPoint) + ' ');
        },
        20000);
}

SilentMount::~SilentMount()
{
    // Ended first, so every call still waiting on the mount returns with an error.
    m_server.kill();
    m_server.waitForFinished(10000);
    unmountLazily(m_mountPoint);
}

void SilentMount::silence()
{
    QFileInfo::exists(m_mountPoint + QStringLiteral("/stop"));
}

bool SilentMount::waitForHeldRequest(int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            m_output += m_server.readAllStandardOutput();
            return m_output.contains("held ");
        },
        timeoutMs);
}

void SilentMount::clearStaleMounts()
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return;
    const QByteArray scratch = QFile::encodeName(QDir::cleanPath(TESSAPLUME_TEST_SCRATCH)) + '/';
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || !fields[2].startsWith("fuse") || !fields[1].startsWith(scratch))
            continue;
        // Another test's mount stays while its server lives (a stand-in stick's source names the
        // test, whose end ends its server).
        QByteArray owner;
        for (const QByteArray& source : {QByteArray("hanging-fuse-"), StandInStick::devicePrefix})
            if (fields[0].startsWith(source))
                owner = fields[0].mid(source.size());
        if (owner.isEmpty() || !QFileInfo::exists(QStringLiteral("/proc/") + owner))
            unmountLazily(QFile::decodeName(fields[1]));
    }
}
