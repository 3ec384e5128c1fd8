#include "Support/TestServerPort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTcpServer>

#include <unistd.h>

namespace {

// The inodes of the sockets the process holds ("socket:[inode]" links in its fd folder).
QSet<QByteArray> socketInodes(qint64 pid)
{
    QSet<QByteArray> inodes;
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd/";
    for (const QString& name : QDir(QString::fromLatin1(folder)).entryList(QDir::System)) {
        char target[64];
        const ssize_t length =
            ::readlink((folder + name.toLatin1()).constData(), target, sizeof target);
        const QByteArray link(target, length > 0 ? length : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            inodes.insert(link.mid(8).chopped(1));
    }
    return inodes;
}

// The inodes of the sockets listening on TCP `port` in this network namespace.
QSet<QByteArray> listenerInodes(quint16 port)
{
    QSet<QByteArray> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Whole: the kernel gives the file no size, so a reader that stops at its size or at the
        // end of a buffer misses the sockets past the first page, as there are many on a busy
        // machine.
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeFirst(); // the column titles
        for (const QByteArray& line : std::as_const(lines)) {
            // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ..."
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A")
                continue;
            bool parsed = false;
            const uint local = fields.at(1).mid(fields.at(1).lastIndexOf(':') + 1).toUInt(&parsed, 16);
            if (parsed && local == port)
                inodes.insert(fields.at(9));
        }
    }
    return inodes;
}

} // namespace

namespace TestServerPort {

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool listensOn(qint64 pid, quint16 port)
{
    return pid > 0 && socketInodes(pid).intersects(listenerInodes(port));
}

bool waitUntilListening(QProcess& server, quint16 port, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && server.state() != QProcess::NotRunning) {
        if (listensOn(server.processId(), port))
            return true;
        // Without an event loop only a wait learns that the server has ended: a sleep would leave
        // its state "running" until the deadline, and a taken port would never be tried again.
        server.waitForFinished(20);
    }
    return false;
}

} // namespace TestServerPort
