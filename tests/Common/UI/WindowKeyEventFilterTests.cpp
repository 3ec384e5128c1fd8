#include "Common/UI/WindowCommandWidgetHooks.h"
#include "Common/UI/WindowKeyEventFilter.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/WindowCommandRouter.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowKeyEventFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        root = m_scratch->path();
        QDir().mkpath(root + "/home/sub");
        AppFolders::setRealHomeOverride(root + "/home");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.json");
        recents = std::make_unique<RecentFoldersStore>(*defaults);
        NavigationCoordinator::Services services;
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        services.folderModels.makeFolderModel = [](const QUrl&) { return new QObject; };
        coordinator = std::make_unique<NavigationCoordinator>(services);

        for (const QString& name :
             {NotificationName::tessaplumeFileCopy, NotificationName::tessaplumeFileRename}) {
            center.addObserver(name, &context, [this](const Notification& n) { posted << n.name; });
        }

        auto* layout = new QVBoxLayout(&window);
        list = new QListWidget;
        field = new QLineEdit;
        layout->addWidget(list);
        layout->addWidget(field);
        // Menu items of the window with keys the router also claims.
        copyItem = new QAction(&window);
        copyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        renameItem = new QAction(&window);
        renameItem->setShortcut(QKeySequence(Qt::Key_F2));
        window.addActions({copyItem, renameItem});

        WindowCommandHooks hooks;
        WindowCommandWidgetHooks::fill(hooks, &window);
        router = std::make_unique<WindowCommandRouter>(
            *coordinator, WindowCommandRouter::Services{defaults.get(), &center, nullptr}, hooks);
        filter = std::make_unique<WindowKeyEventFilter>(*router);

        show(window);
    }

    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    static void show(QWidget& widget)
    {
        widget.show();
        widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<NavigationCoordinator> coordinator;
    NotificationCenter center;
    QObject context;
    QStringList posted;
    QWidget window;
    QListWidget* list = nullptr;
    QLineEdit* field = nullptr;
    QAction* copyItem = nullptr;
    QAction* renameItem = nullptr;
    std::unique_ptr<WindowCommandRouter> router;
    std::unique_ptr<WindowKeyEventFilter> filter;
};

TEST_F(WindowKeyEventFilterTest, MainWindowKeysGoToTheRouterBeforeMenuItems)
{
    QSignalSpy copied(copyItem, &QAction::triggered);
    QSignalSpy renamed(renameItem, &QAction::triggered);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_EQ(posted, (QStringList{NotificationName::tessaplumeFileCopy,
                                   NotificationName::tessaplumeFileRename}));
    EXPECT_EQ(copied.count(), 0);
    EXPECT_EQ(renamed.count(), 0);
}

TEST_F(WindowKeyEventFilterTest, FocusedTextFieldGetsItsKeysUnchanged)
{
    QSignalSpy renamed(renameItem, &QAction::triggered);
    QSignalSpy returned(field, &QLineEdit::returnPressed);
    field->setFocus();
    QTest::keyClicks(field, "ab");
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(returned.count(), 1);
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), "a");
}

TEST_F(WindowKeyEventFilterTest, KeysOfAnotherWindowNeverReachAPanel)
{
    QWidget settings;
    auto* layout = new QVBoxLayout(&settings);
    auto* settingsList = new QListWidget;
    layout->addWidget(settingsList);
    show(settings);
    settingsList->setFocus();
    QTest::keyClick(settingsList, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(settingsList, Qt::Key_Return);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(WindowCommandWidgetHooks::keyWindow(&window, nullptr), KeyWindowKind::other);
    EXPECT_EQ(WindowCommandWidgetHooks::keyWindow(&window, &settings), KeyWindowKind::compare);
}

TEST_F(WindowKeyEventFilterTest, ModalDialogKeepsKeysFromThePanels)
{
    QDialog dialog(&window);
    auto* layout = new QVBoxLayout(&dialog);
    auto* dialogList = new QListWidget;
    layout->addWidget(dialogList);
    dialog.setWindowModality(Qt::ApplicationModal);
    show(dialog);
    EXPECT_EQ(WindowCommandWidgetHooks::keyWindow(&window, nullptr), KeyWindowKind::other);
    dialogList->setFocus();
    QTest::keyClick(dialogList, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(dialogList, Qt::Key_Return);
    EXPECT_TRUE(posted.isEmpty());
    dialog.hide();
}

TEST_F(WindowKeyEventFilterTest, BackMouseButtonGoesBack)
{
    coordinator->navigate(QUrl::fromLocalFile(root + "/home/sub"));
    coordinator->navigate(QUrl::fromLocalFile(root + "/home"));
    // One step per click, however many objects see the press.
    QTest::mousePress(list->viewport(), Qt::BackButton);
    EXPECT_EQ(coordinator->activeTab()->history().current, QUrl::fromLocalFile(root + "/home/sub"));
}

TEST(WindowCommandWidgetHooksTest, EditActionsGoToTheFocusedWidget)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit("text");
    auto* list = new QListWidget;
    list->addItems({"a", "b"});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(field);
    layout->addWidget(list);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    EXPECT_TRUE(WindowCommandWidgetHooks::isEditingText());
    EXPECT_TRUE(WindowCommandWidgetHooks::sendEditAction(StandardEditAction::selectAll));
    EXPECT_EQ(field->selectedText(), "text");

    list->setFocus();
    EXPECT_FALSE(WindowCommandWidgetHooks::isEditingText());
    EXPECT_TRUE(WindowCommandWidgetHooks::sendEditAction(StandardEditAction::selectAll));
    EXPECT_EQ(list->selectedItems().size(), 2);
    EXPECT_FALSE(WindowCommandWidgetHooks::sendEditAction(StandardEditAction::paste));
}

} // namespace
