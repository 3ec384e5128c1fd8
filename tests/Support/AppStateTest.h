#pragma once

#include "App/AppStartup.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class MainWindow;

// The app's own state in a scratch folder, as the application object opens it: text tables, the
// object store, the defaults and the workspace file. Fixtures of main-window tests derive from it
// and call `ASSERT_NO_FATAL_FAILURE(openAppState())`, so a store that fails to open ends SetUp.
class AppStateTest : public ::testing::Test {
protected:
    // The jobs the test queued end here, with their last steps, not in the next test of the
    // process: they would report into whatever queue the app then knows.
    ~AppStateTest() override
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return center.jobs().isEmpty(); }, 60000))
            << center.jobs().size() << " jobs of the test still run";
    }

    void openAppState()
    {
        AppStartup::prepareServices();
        // What earlier tests of the process found damaged is no concern of this one's window.
        DamagedStateNotices::shared().take();
        dir = TestSupport::makeScratchDir();
        QString failure;
        store = AppStartup::openObjectStore(dir->filePath("Tessaplume.sqlite"), failure);
        ASSERT_TRUE(store) << failure.toStdString();
        defaults = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    }

    // A main window on this state, shown at 1400 × 900 with both panels.
    std::unique_ptr<MainWindow> showDualPaneWindow();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<WorkspaceStore> workspaces;
    TransferCenter center;
};
