#include "Support/DesktopStandIns.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/TerminalLauncher.h"
#include "Support/PrivateSessionBus.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

struct Installed {
    QString requests;
    QStringList machinePath;
};

Installed& installed()
{
    static Installed state;
    return state;
}

// A word of a shell script.
QByteArray shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return '\'' + quoted.toUtf8() + '\'';
}

// An argument of an Exec line, in a desktop entry or a bus service file.
QByteArray execQuoted(const QString& text)
{
    QString quoted;
    for (const QChar character : text) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    return '"' + quoted.toUtf8() + '"';
}

void write(const QString& path, const QByteArray& contents, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ExeOwner);
}

// Every program the app's terminal launcher looks for, asked of a launcher that finds none.
QStringList terminalNames()
{
    QStringList names;
    const TerminalLauncher launcher(
        [](const QString&, const QStringList&, const QString&) { return std::optional<QString>(); },
        [&names](const QString& program) {
            if (!names.contains(program))
                names << program;
            return QString();
        },
        QStringLiteral("KDE:GNOME:XFCE:MATE"));
    for (const TerminalAppOption option : allTerminalAppOptions)
        launcher.isInstalled(option);
    return names;
}

// The recorder every stand-in is: the name it stands in for first, then its arguments.
QByteArray recorderScript(const QString& requests)
{
    return "#!/bin/sh\n"
           "# Stands in for a program of the desktop: records the name it was started as, its\n"
           "# working folder and its arguments (one file per request, each field ended by a NUL),\n"
           "# then ends.\n"
           "requests="
           + shellQuoted(requests)
           + "\n"
             "program=$1\n"
             "shift\n"
             "request=\"$requests/.$$\"\n"
             "{ printf '%s\\0' \"$program\" \"$PWD\"; [ $# -eq 0 ] || printf '%s\\0' \"$@\"; } "
             "> \"$request\"\n"
             "mv \"$request\" \"$requests/$(date +%s%N)-$$\"\n";
}

QByteArray desktopEntry(const QString& name, const QString& recorder, const QString& id,
                        const QByteArray& types)
{
    // Desktop entries unescape a doubled backslash before the Exec line is split.
    QByteArray program = execQuoted(recorder);
    program.replace('\\', "\\\\");
    QByteArray entryID = execQuoted(id);
    entryID.replace('\\', "\\\\");
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + program + ' '
           + entryID + " %U\nMimeType=" + types + '\n';
}

} // namespace

namespace DesktopStandIns {

void install(const QString& root)
{
    Installed& state = installed();
    state.requests = root + QStringLiteral("/requests");
    QDir().mkpath(state.requests);
    const QString share = root + QStringLiteral("/share");
    const QString config = root + QStringLiteral("/config");
    const QString bin = root + QStringLiteral("/bin");
    const QString recorder = root + QStringLiteral("/stand-in");
    write(recorder, recorderScript(state.requests), true);

    QStringList onPath{QStringLiteral("xdg-open"), QStringLiteral("xdg-email")};
    onPath << terminalNames();
    for (const QString& name : std::as_const(onPath))
        write(bin + u'/' + name,
              "#!/bin/sh\nexec " + shellQuoted(recorder) + ' ' + shellQuoted(name) + " \"$@\"\n",
              true);

    const QString applications = share + QStringLiteral("/applications/");
    write(applications + fileManagerEntry,
          desktopEntry(QStringLiteral("Test File Manager"), recorder, fileManagerEntry,
                       "inode/directory;"));
    write(applications + mailEntry, desktopEntry(QStringLiteral("Test Mail"), recorder, mailEntry,
                                                 "x-scheme-handler/mailto;"));
    write(applications + browserEntry,
          desktopEntry(QStringLiteral("Test Browser"), recorder, browserEntry,
                       "x-scheme-handler/http;x-scheme-handler/https;"));
    write(config + QStringLiteral("/mimeapps.list"),
          "[Default Applications]\ninode/directory=" + fileManagerEntry.toUtf8()
              + "\nx-scheme-handler/mailto=" + mailEntry.toUtf8()
              + "\nx-scheme-handler/http=" + browserEntry.toUtf8()
              + "\nx-scheme-handler/https=" + browserEntry.toUtf8() + '\n');
    const QString services = share + QStringLiteral("/dbus-1/services");
    write(services + u'/' + fileManagerService + QStringLiteral(".service"),
          "[D-BUS Service]\nName=" + fileManagerService.toUtf8() + "\nExec="
              + execQuoted(QStringLiteral(TESSAPLUME_TEST_FILE_MANAGER_PATH)) + ' '
              + execQuoted(state.requests) + '\n');

    // Of the machine's data folders only what tests read: the MIME database, the icon themes
    // and the GSettings schemas.
    QStringList dataFolders{share};
    const QStringList machineData =
        qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
            .split(u':', Qt::SkipEmptyParts);
    for (qsizetype index = 0; index < machineData.size(); ++index) {
        const QString view = root + QStringLiteral("/system-%1").arg(index);
        QDir().mkpath(view);
        for (const char* part : {"mime", "icons", "pixmaps", "glib-2.0"}) {
            const QString machinePart = QDir(machineData.at(index)).filePath(QLatin1String(part));
            if (QFileInfo(machinePart).isDir())
                QFile::link(machinePart, view + u'/' + QLatin1String(part));
        }
        dataFolders << view;
    }
    qputenv("XDG_DATA_DIRS", dataFolders.join(u':').toUtf8());
    qputenv("XDG_CONFIG_DIRS", config.toUtf8());
    const QByteArray machinePath = qgetenv("PATH");
    state.machinePath = QString::fromLocal8Bit(machinePath).split(u':', Qt::SkipEmptyParts);
    qputenv("PATH", QFile::encodeName(bin) + ':' + machinePath);

    // No desktop session: nothing chooses a desktop's own programs or its portal.
    for (const char* variable :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
          "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER",
          "DEFAULT_BROWSER"})
        qunsetenv(variable);
    // GIO's modules for remote files, volumes and settings would ask daemons of the machine's.
    qputenv("GIO_USE_VFS", "local");
    qputenv("GIO_USE_VOLUME_MONITOR", "unix");
    qputenv("GSETTINGS_BACKEND", "memory");

    QString error;
    if (!PrivateSessionBus::start(root, services, &error)) {
        std::fprintf(stderr, "the test's session bus did not start: %s\n", qPrintable(error));
        std::exit(1);
    }
}

QList<Request> requests()
{
    const QDir folder(installed().requests);
    QList<Request> found;
    // Hidden names are requests still being written.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QList<QByteArray> fields = file.readAll().split('\0');
        // Each field ends in a NUL, so the last piece is empty.
        fields.removeLast();
        if (fields.size() < 2)
            continue;
        // In the app's text form, so that a name that is not text compares by its bytes.
        Request request{
            FileNameBytes::toText(fields.at(0)), FileNameBytes::toText(fields.at(1)), {}};
        for (qsizetype index = 2; index < fields.size(); ++index)
            request.arguments << FileNameBytes::toText(fields.at(index));
        found << request;
    }
    return found;
}

void PrintTo(const Request& request, std::ostream* out)
{
    *out << '{' << request.program.toStdString() << " in " << request.workingDirectory.toStdString()
         << ':';
    for (const QString& argument : request.arguments)
        *out << " [" << argument.toStdString() << ']';
    *out << '}';
}

QString machineProgram(const QString& program)
{
    return QStandardPaths::findExecutable(program, installed().machinePath);
}

} // namespace DesktopStandIns
