#include "Support/TestSupport.h"

#include "Infrastructure/FileSystem/TrashListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace TestSupport {

void isolateUserFolders()
{
    QDir().mkpath(TESSAPLUME_TEST_SCRATCH);
    static QTemporaryDir home(QStringLiteral(TESSAPLUME_TEST_SCRATCH "/home-XXXXXX"));
    const QString root = home.path();
    const auto setFolder = [&](const char* variable, const QString& relative) {
        const QString path = root + relative;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner);
        qputenv(variable, path.toUtf8());
    };
    setFolder("HOME", QString());
    setFolder("XDG_CONFIG_HOME", "/.config");
    setFolder("XDG_DATA_HOME", "/.local/share");
    setFolder("XDG_STATE_HOME", "/.local/state");
    setFolder("XDG_CACHE_HOME", "/.cache");
    setFolder("XDG_RUNTIME_DIR", "/run");
    // The Trashes of the machine's disks are the user's real data too.
    TrashListing::setVolumeSource([] { return QList<QUrl>(); });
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
