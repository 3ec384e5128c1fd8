#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/OpenWith/GioApplicationCatalog.h"
#include "Infrastructure/OpenWith/LauncherFile.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A private XDG world: the test process's own data and config folders (GLib reads them once per
// process) hold two applications for text/plain whose program writes its argument to a file,
// the second one the default.
class GioApplicationCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        m_applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        m_mimeApps = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
        QDir().mkpath(m_dir->path() + "/items");
        writeApplication("tp-alpha", "Alpha Editor");
        writeApplication("tp-beta", "Beta Viewer");
        // Applications a user installs are registered for their types in mimeapps.list.
        TestSupport::writeFile(m_mimeApps,
                               "[Default Applications]\ntext/plain=tp-beta.desktop\n"
                               "[Added Associations]\ntext/plain=tp-alpha.desktop;tp-beta.desktop;\n");
        TestSupport::writeFile(m_dir->path() + "/items/note.txt", "hello");
    }

    void TearDown() override
    {
        QFile::remove(m_applications + "/tp-alpha.desktop");
        QFile::remove(m_applications + "/tp-beta.desktop");
        QFile::remove(m_mimeApps);
    }

    // A program that records its first argument in "<name>.out".
    QString recorder(const QString& name)
    {
        const QString script = m_dir->path() + u'/' + name + QStringLiteral(".sh");
        TestSupport::writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.out'\n")
                                           .arg(m_dir->path() + u'/' + name)
                                           .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    void writeApplication(const QString& id, const QString& name)
    {
        TestSupport::writeFile(
            m_applications + u'/' + id + QStringLiteral(".desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\n"
                           "MimeType=text/plain;\n")
                .arg(name, recorder(id))
                .toUtf8());
    }

    QString recorded(const QString& name) const
    {
        QFile out(m_dir->path() + u'/' + name + QStringLiteral(".out"));
        return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_applications;
    QString m_mimeApps;
    GioApplicationCatalog catalog;
};

} // namespace

TEST_F(GioApplicationCatalogTest, ListsTheDefaultFirstAndLaunchesWithoutAShell)
{
    const QUrl note = QUrl::fromLocalFile(m_dir->path() + "/items/note.txt");
    const QList<ApplicationRecord> apps = catalog.applicationsFor(note);
    ASSERT_GE(apps.size(), 2);
    EXPECT_EQ(apps[0], (ApplicationRecord{"tp-beta.desktop", "Beta Viewer", "", true}));
    QStringList others;
    for (qsizetype i = 1; i < apps.size(); ++i) {
        EXPECT_FALSE(apps[i].isDefault);
        others << apps[i].id;
    }
    EXPECT_TRUE(others.contains("tp-alpha.desktop"));
    EXPECT_FALSE(others.contains("tp-beta.desktop")) << "the default is listed once";
    EXPECT_TRUE(catalog.applicationsFor(QUrl()).isEmpty());
    QStringList all;
    for (const ApplicationRecord& app : catalog.allApplications())
        all << app.id;
    EXPECT_TRUE(all.contains("tp-alpha.desktop") && all.contains("tp-beta.desktop"));

    ASSERT_TRUE(catalog.launch("tp-alpha.desktop", {note}));
    (void)QTest::qWaitFor([&] { return recorded("tp-alpha") == note.toLocalFile(); }, 20000);
    EXPECT_EQ(recorded("tp-alpha"), note.toLocalFile());
    EXPECT_FALSE(catalog.launch("missing.desktop", {note}));
}

TEST_F(GioApplicationCatalogTest, LaunchersStartThemselves)
{
    const QString launcher = m_dir->path() + "/items/Tool.desktop";
    TestSupport::writeFile(launcher, QStringLiteral("[Desktop Entry]\nType=Application\n"
                                                    "Name=Tool\nExec=%1 launched\n")
                                         .arg(recorder("tool"))
                                         .toUtf8());
    const QString image = m_dir->path() + "/items/My App.AppImage";
    QFile::copy(recorder("image"), image);
    QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString plain = m_dir->path() + "/items/Other.AppImage";
    TestSupport::writeFile(plain, "not executable");

    struct Case {
        QString path;
        bool isLauncher;
    };
    const Case cases[] = {{launcher, true},
                          {image, true},
                          {plain, false},
                          {m_dir->path() + "/items/note.txt", false},
                          {m_dir->path() + "/items", false}};
    for (const Case& c : cases)
        EXPECT_EQ(LauncherFile::isLauncher(c.path), c.isLauncher) << c.path.toStdString();

    ASSERT_TRUE(catalog.launchLauncher(QUrl::fromLocalFile(launcher)));
    (void)QTest::qWaitFor([&] { return recorded("tool") == QStringLiteral("launched"); }, 20000);
    EXPECT_EQ(recorded("tool"), QStringLiteral("launched"));
    ASSERT_TRUE(catalog.launchLauncher(QUrl::fromLocalFile(image)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(m_dir->path() + "/image.out"); }, 20000));
    EXPECT_FALSE(catalog.launchLauncher(QUrl::fromLocalFile(plain)));
}

// An application installed while the app runs is offered at once, and the catalog says so;
// one whose program is missing, or that needs a terminal, starts in a way that says what happened.
TEST_F(GioApplicationCatalogTest, FollowsInstallsAndReportsWhyAStartFailed)
{
    const QUrl note = QUrl::fromLocalFile(m_dir->path() + "/items/note.txt");
    ASSERT_FALSE(catalog.applicationsFor(note).isEmpty());
    QSignalSpy changed(&catalog, &ApplicationCatalog::changed);
    // An entry GIO lists but cannot start: the folder it is to start in is gone.
    TestSupport::writeFile(m_applications + "/tp-gamma.desktop",
                           "[Desktop Entry]\nType=Application\nName=Gamma Tool\n"
                           "Exec=/bin/true %f\nPath=/nonexistent/gamma\nMimeType=text/plain;\n");
    // Installed the way many installers do it: the entry alone, the desktop's cache of types
    // left as it was.
    const auto offered = [&] {
        for (const ApplicationRecord& app : catalog.applicationsFor(note))
            if (app.id == "tp-gamma.desktop")
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty() && offered(); }, 20000));

    QStringList reports;
    LaunchFailureReport::setPresenter(
        [&](const QString& what, const QString& reason) { reports << what + " | " + reason; });
    EXPECT_FALSE(catalog.launch("tp-gamma.desktop", {note}));
    EXPECT_FALSE(catalog.launch("tp-missing.desktop", {note}));
    // A launcher whose program is not installed says which one.
    const QString launcher = m_dir->path() + "/items/Gone.desktop";
    TestSupport::writeFile(launcher, "[Desktop Entry]\nType=Application\nName=Gone\n"
                                     "Exec=tp-no-such-program --flag\n");
    EXPECT_FALSE(catalog.launchLauncher(QUrl::fromLocalFile(launcher)));
    LaunchFailureReport::setPresenter({});
    ASSERT_EQ(reports.size(), 3);
    EXPECT_TRUE(reports.at(0).contains("Gamma Tool")) << reports.at(0).toStdString();
    EXPECT_TRUE(reports.at(0).contains("/nonexistent/gamma")) << reports.at(0).toStdString();
    EXPECT_TRUE(reports.at(2).contains("tp-no-such-program")) << reports.at(2).toStdString();
    QFile::remove(m_applications + "/tp-gamma.desktop");
}

// A text file whose name is not UTF-8 (and says nothing of its type) is told by its bytes, and its
// application gets the very name.
TEST_F(GioApplicationCatalogTest, AFileWhoseNameIsNotTextFindsItsApplicationAndReachesIt)
{
    const QByteArray raw = FileNameBytes::fromText(m_dir->path()) + "/items/not\xE9s";
    ASSERT_TRUE(ByteNames::writeRaw(raw, "plain words\n"));
    const QUrl url = QUrl::fromLocalFile(FileNameBytes::toText(raw));
    const QList<ApplicationRecord> apps = catalog.applicationsFor(url);
    ASSERT_FALSE(apps.isEmpty());
    EXPECT_EQ(apps[0].id, "tp-beta.desktop");
    ASSERT_TRUE(catalog.launch("tp-beta.desktop", {url}));
    const QString out = m_dir->path() + "/tp-beta.out";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ByteNames::readRaw(QFile::encodeName(out)) == raw; },
                                20000))
        << ByteNames::readRaw(QFile::encodeName(out)).toStdString();
    ByteNames::removeTree(raw);
}
