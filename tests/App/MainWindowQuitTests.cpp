/*
 * Checks that an app ending while its window shows no content leaves the saved session as it was.
 * A first window saves a tab at the kept folder, a second starts with the home folder absent and
 * hears the app's end announced, and a third must still restore that folder. SHA-256 digests of
 * the workspace file and its backup, taken before the second window, must match afterwards.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/HomeAccessManager.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class MainWindowQuitTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        QDir().mkpath(dir->filePath("kept"));
    }

    void TearDown() override { AppFolders::setRealHomeOverride(QString()); }

    std::unique_ptr<MainWindow> makeWindow()
    {
        return std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
    }

    void restart()
    {
        // Pending writes must land first, or the new store could load an older session than the
        // one just saved.
        workspaces->waitForWrites();
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    }

    QUrl kept() const { return QUrl::fromLocalFile(dir->filePath("kept")); }

};

} // namespace

TEST_F(MainWindowQuitTest, QuittingAtTheHomeFolderPromptSavesNothing)
{
    {
        auto window = makeWindow();
        window->coordinator().navigate(kept(), PanelID::left);
        window->prepareForQuit();
    }
    restart();
    // The digests below are the baseline, so the files have to be settled before they are read.
    workspaces->waitForWrites();
    const QString backup = QDir(AppFolders::applicationSupport()).filePath("bookmarks.json");
    const QByteArray workspaceFile = digest(workspaces->filePath());
    const QByteArray backupFile = digest(backup);

    // An absent home folder and no stored bookmark together bring up the prompt in place of the
    // content.
    AppFolders::setRealHomeOverride(dir->filePath("absent-home"));
    defaults->remove(HomeAccessManager::bookmarkKey);
    {
        auto window = makeWindow();
        ASSERT_FALSE(window->showsContent());
        // The real quit path: the delegate announces the end.
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeWillTerminate);
    }
    workspaces->waitForWrites();
    EXPECT_EQ(digest(workspaces->filePath()), workspaceFile);
    EXPECT_EQ(digest(backup), backupFile);

    AppFolders::setRealHomeOverride(QString());
    auto again = makeWindow();
    ASSERT_TRUE(again->showsContent());
    EXPECT_EQ(again->coordinator().activeTab(PanelID::left)->history().current, kept());
}
