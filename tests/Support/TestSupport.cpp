#include "Support/TestSupport.h"

#include "Infrastructure/FileSystem/TrashListing.h"
#include "Support/DesktopStandIns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <ftw.h>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/xattr.h>

namespace TestSupport {

namespace {

// The variables of a user's folders, and where each lies below the home.
const std::pair<const char*, const char*> userFolders[] = {
    {"HOME", ""},
    {"XDG_CONFIG_HOME", "/.config"},
    {"XDG_DATA_HOME", "/.local/share"},
    {"XDG_STATE_HOME", "/.local/state"},
    {"XDG_CACHE_HOME", "/.cache"},
    {"XDG_RUNTIME_DIR", "/run"},
};

// Makes `relative` below `home`, readable by its owner alone, and gives its path.
QString privateFolder(const QString& home, const char* relative)
{
    const QString path = home + QLatin1String(relative);
    QDir().mkpath(path);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A field of /proc/self/mounts, whose spaces, tabs and backslashes are written as octal escapes.
QByteArray unescapedMountField(const QByteArray& field)
{
    QByteArray text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            text += char(field.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// A view of the machine's mounts of this process's own (and its children's): the mounts a test
// makes stay in it, and the FUSE mounts of everything else leave it, so that no test waits on
// one that stopped answering (another test's, a user's). Needs the right to make mount
// namespaces, as root has; elsewhere the machine's view stays. Before any thread starts.
void keepToOwnMounts()
{
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 2 && fields[2].startsWith("fuse"))
            ::umount2(unescapedMountField(fields[1]).constData(), MNT_DETACH);
    }
}

// The home of this process's user, made on first use.
const QTemporaryDir& processHome()
{
    QDir().mkpath(TESSAPLUME_TEST_SCRATCH);
    static QTemporaryDir home(QStringLiteral(TESSAPLUME_TEST_SCRATCH "/home-XXXXXX"));
    return home;
}

// Removes whatever lies below `folder`, by the names' bytes, never crossing into another file
// system mounted there nor following a link.
void removeContents(const QString& folder)
{
    const auto remove = [](const char* path, const struct stat*, int, FTW* at) {
        if (at->level > 0)
            ::remove(path);
        return 0;
    };
    ::nftw(QFile::encodeName(folder).constData(), remove, 64, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

} // namespace

void isolateUserFolders()
{
    static std::once_flag ownMounts;
    std::call_once(ownMounts, keepToOwnMounts);
    for (const auto& [variable, relative] : userFolders)
        qputenv(variable, privateFolder(processHome().path(), relative).toUtf8());
    // Beside the home, so that nothing listing the home meets it nor empties it; once, since the
    // process keeps the bus it first connected to.
    static QTemporaryDir desktop(QStringLiteral(TESSAPLUME_TEST_SCRATCH "/desktop-XXXXXX"));
    static std::once_flag desktopInstalled;
    std::call_once(desktopInstalled, [] { DesktopStandIns::install(desktop.path()); });
    // The Trashes of the machine's disks are the user's real data too.
    TrashListing::setVolumeSource([] { return QList<QUrl>(); });
}

void emptyUserFolders()
{
    const QString home = processHome().path();
    removeContents(home);
    for (const auto& [variable, relative] : userFolders)
        privateFolder(home, relative);
}

QProcessEnvironment environmentWithHome(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [variable, relative] : userFolders)
        environment.insert(QString::fromLatin1(variable), privateFolder(home, relative));
    return environment;
}

std::unique_ptr<QTemporaryDir> makeScratchDir()
{
    QDir().mkpath(TESSAPLUME_TEST_SCRATCH);
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral(TESSAPLUME_TEST_SCRATCH "/t-XXXXXX"));
    EXPECT_TRUE(dir->isValid());
    return dir;
}

QString sourcePath(const QString& relative)
{
    return QStringLiteral(TESSAPLUME_SOURCE_DIR "/") + relative;
}

QString appPath()
{
    return QStringLiteral(TESSAPLUME_APP_PATH);
}

QString fileManagerActionsPath()
{
    return QStringLiteral(TESSAPLUME_FILE_MANAGER_ACTIONS_PATH);
}

qint64 appProcessId(const QProcess& started)
{
    const qint64 relay = started.processId();
    qint64 app = 0;
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [&] {
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(relay));
            if (children.open(QIODevice::ReadOnly))
                app = children.readAll().split(' ').first().toLongLong();
            return app != 0 || started.state() == QProcess::NotRunning;
        },
        30000);
    return app;
}

QString artifactsFolder()
{
    QDir().mkpath(TESSAPLUME_TEST_ARTIFACTS);
    return QStringLiteral(TESSAPLUME_TEST_ARTIFACTS);
}

bool supportsUserXattrs(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(folder + "/.xattr-probe");
    QFile file(QString::fromUtf8(probe));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    const bool ok = ::setxattr(probe.constData(), "user.tessaplume.probe", "1", 1, 0) == 0;
    QFile::remove(QString::fromUtf8(probe));
    return ok;
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(contents), contents.size());
}

} // namespace TestSupport
