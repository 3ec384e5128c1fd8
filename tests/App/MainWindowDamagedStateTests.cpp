#include "App/MainWindow.h"
#include "Common/Utilities/ThemeManager.h"
#include "Features/RemoteBrowser/ViewModels/RemoteUploadJournal.h"
#include "Infrastructure/FileSystem/TransferTargetJournal.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;

// Every copy of a damaged file kept under `folder` ("<file>.corrupt-<time>").
QStringList keptCopiesUnder(const QString& folder)
{
    QStringList kept;
    QDirIterator copies(folder, {"*.corrupt-*"}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
    while (copies.hasNext())
        kept << copies.next();
    return kept;
}

QList<QMessageBox*> shownNotices()
{
    QList<QMessageBox*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == "damagedStateNotice" && box->isVisible())
            shown << box;
    }
    return shown;
}

class MainWindowDamagedStateTest : public AppStateTest {};

} // namespace

// The settings, the workspaces and their tabs, the deck's backup and the current theme are read as
// the window is made; the journals when their work first needs them. Each damaged one is kept
// aside and said once in one notice over the window, naming the copy kept; later ones join it.
TEST_F(MainWindowDamagedStateTest, EachDamagedStateFileIsSaidOnceNamingTheCopyKept)
{
    ASSERT_NO_FATAL_FAILURE(openAppState());
    const QString support = AppFolders::applicationSupport();
    // Copies that earlier tests of this process kept are not this window's to say.
    for (const QString& earlier : keptCopiesUnder(support))
        QFile::remove(earlier);
    const QString state = dir->filePath("damaged");
    TestSupport::writeFile(state + "/defaults.json", "{ \"torn");
    TestSupport::writeFile(state + "/workspaces.json", "[ not workspaces");
    TestSupport::writeFile(state + "/workspace-sessions.json", "{ \"workspaces\": 7");
    TestSupport::writeFile(support + "/bookmarks.json", "{ \"version\": ");
    TestSupport::writeFile(ThemeManager::themesDir() + "/Worn.json", "{ worn");
    defaults = std::make_unique<UserDefaults>(state + "/defaults.json");
    workspaces = WorkspaceStore::bootstrap(state + "/workspaces.json");
    defaults->set("themeCurrentName", "Worn");

    auto window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, *defaults});
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return !shownNotices().isEmpty(); }, kWait));
    QMessageBox* notice = shownNotices().first();
    EXPECT_EQ(notice->parentWidget(), window.get());

    TestSupport::writeFile(support + "/transfer-targets", "no folder\n");
    TransferTargetJournal::sweepRecorded();
    TestSupport::writeFile(support + "/remote-uploads.json", "{ torn");
    RemoteUploadJournal::leftovers("host", "/");

    const QStringList kept = keptCopiesUnder(state) + keptCopiesUnder(support);
    ASSERT_EQ(kept.size(), 7) << kept.join(' ').toStdString();
    for (const QString& copy : kept)
        EXPECT_TRUE(QTest::qWaitFor([&] { return notice->text().count(copy) == 1; }, kWait))
            << copy.toStdString() << " in: " << notice->text().toStdString();
    EXPECT_EQ(shownNotices().size(), 1);
    notice->accept();
}
