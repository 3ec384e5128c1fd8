#include "Support/PrivateSessionBus.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

QByteArray& startedAddress()
{
    static QByteArray address;
    return address;
}

// Text for an attribute or element of the configuration.
QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray configuration(const QByteArray& socketName, const QString& serviceFolder)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           // An abstract socket: no file to leave behind, and no limit from the length of the
           // folder that holds the build.
           "  <listen>unix:abstract="
           + socketName
           + "</listen>\n"
             "  <auth>EXTERNAL</auth>\n"
             "  <servicedir>"
           + escaped(serviceFolder)
           + "</servicedir>\n"
             // A stand-in that a loaded machine starts slowly still counts as started.
             "  <limit name=\"service_start_timeout\">120000</limit>\n"
             "  <policy context=\"default\">\n"
             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
             "    <allow eavesdrop=\"true\"/>\n"
             "    <allow own=\"*\"/>\n"
             "  </policy>\n"
             "</busconfig>\n";
}

// The first line the daemon writes to `fd`, within `milliseconds`; empty when none came.
QByteArray readLine(int fd, int milliseconds)
{
    QByteArray line;
    pollfd ready{fd, POLLIN, 0};
    while (!line.endsWith('\n')) {
        const int polled = ::poll(&ready, 1, milliseconds);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return {};
        char buffer[256];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return {};
        line.append(buffer, count);
    }
    return line.trimmed();
}

} // namespace

namespace PrivateSessionBus {

bool start(const QString& folder, const QString& serviceFolder, QString* error)
{
    const QByteArray socketName = "tessaplume-test-bus-" + QByteArray::number(::getpid()) + '-'
                                  + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    const QString configPath = folder + QStringLiteral("/session-bus.conf");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || config.write(configuration(socketName, serviceFolder)) < 0) {
        *error = QStringLiteral("cannot write ") + configPath;
        return false;
    }
    config.close();

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe for the bus address");
        return false;
    }
    const QByteArray configArgument = "--config-file=" + QFile::encodeName(configPath);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // The kernel ends the daemon with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        // Services it starts learn its address from the daemon, never from a bus of the machine's.
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The address comes back on descriptor 3, kept open across the exec.
        if (::dup2(ends[1], 3) < 0)
            ::_exit(127);
        const char* arguments[] = {"dbus-daemon", configArgument.constData(), "--nofork",
                                   "--print-address=3", "--syslog-only", nullptr};
        ::execvp(arguments[0], const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        *error = QStringLiteral("cannot start dbus-daemon");
        return false;
    }
    const QByteArray address = readLine(ends[0], 60000);
    ::close(ends[0]);
    if (address.isEmpty()) {
        *error = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    startedAddress() = address;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    return true;
}

QByteArray address()
{
    return startedAddress();
}

} // namespace PrivateSessionBus
