#include "App/AppStartup.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(AppStartup, AnUnreadableStoreStopsTheAppWithoutTouchingTheFile)
{
    auto home = TestSupport::makeScratchDir();
    const QString storePath = home->path() + "/.local/share/Tessaplume/Tessaplume.sqlite";
    TestSupport::writeFile(storePath, QByteArray("this is not a database, it is ").repeated(200));
    const QByteArray before = fileDigest(storePath);

    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home->path());
    environment.insert("XDG_DATA_HOME", home->path() + "/.local/share");
    environment.insert("XDG_CONFIG_HOME", home->path() + "/.config");
    environment.insert("XDG_STATE_HOME", home->path() + "/.local/state");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(environment);
    app.start(TESSAPLUME_APP_PATH, {});
    ASSERT_TRUE(app.waitForFinished(60000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(app.exitCode(), 0);
    EXPECT_TRUE(app.readAllStandardError().contains("Failed to initialize ModelContainer: "));
    EXPECT_EQ(fileDigest(storePath), before);
    EXPECT_FALSE(QFile::exists(storePath + "-wal"));
}
