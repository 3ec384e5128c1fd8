#include "App/MainWindow.h"
#include "Common/UI/ElidedLabel.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Sidebar/Views/CollapsibleSectionHeader.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/StandInDiskService.h"
#include "Support/StandInStick.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class MainWindowSidebarTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        // The app's one centre of file jobs, as the application object sets it.
        AppRuntime::setTransferCenter(&center);
    }
    void TearDown() override { AppRuntime::setTransferCenter(nullptr); }

    std::unique_ptr<MainWindow> showWindow()
    {
        auto window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static SidebarRow* row(MainWindow& window, const QString& name)
    {
        window.sidebar()->rebuildNow();
        return window.sidebar()->findChild<SidebarRow*>(name);
    }

    // Mounts a stick at `mountPoint`, then shows it in the sidebar, opens it, deletes on it and
    // ejects it.
    void ejectAStick(const QString& mountPoint);

    static CollapsibleSectionHeader* header(MainWindow& window, const char* section)
    {
        SidebarRow* found = row(window, QStringLiteral("header.") + QLatin1String(section));
        return found ? found->findChild<CollapsibleSectionHeader*>() : nullptr;
    }
};

} // namespace

// A rebuild (a mount, a save, a visit) replaces every row; the column must stay where the user
// scrolled it, or the next click lands on another row.
TEST_F(MainWindowSidebarTest, TheColumnKeepsItsPlaceWhenTheVolumesChange)
{
    auto window = showWindow();
    window->resize(900, 320);
    auto* scroll = window->sidebar()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 40; })) << bar->maximum();
    bar->setValue(bar->maximum() - 10);
    const int scrolled = bar->value();

    const QFuture<void> refreshed = window->sidebar()->locations().refreshVolumes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.isFinished(); }));
    window->sidebar()->rebuildNow();
    EXPECT_EQ(bar->value(), scrolled);
    // And once the new rows have been laid out.
    QTest::qWait(50);
    EXPECT_EQ(bar->value(), scrolled);
}

// Drives and the Trash live in Locations; a collapsed Locations must not look like a machine
// without them, now or after a restart.
TEST_F(MainWindowSidebarTest, ACollapsedSectionShowsItIsCollapsedAcrossRestarts)
{
    {
        auto window = showWindow();
        ASSERT_TRUE(row(*window, QStringLiteral("location:trash")));
        SidebarRow* locations = row(*window, QStringLiteral("header.locations"));
        ASSERT_TRUE(locations);
        QTest::mouseClick(locations, Qt::LeftButton, {}, locations->rect().center());
        EXPECT_FALSE(row(*window, QStringLiteral("location:trash")));
        CollapsibleSectionHeader* collapsed = header(*window, "locations");
        ASSERT_TRUE(collapsed);
        EXPECT_FALSE(collapsed->isHovering());
        EXPECT_EQ(collapsed->chevronSymbol(), QStringLiteral("chevron.right"));
        EXPECT_TRUE(collapsed->isChevronVisible());
        // An expanded section keeps its chevron for the pointer.
        CollapsibleSectionHeader* favourites = header(*window, "favorites");
        ASSERT_TRUE(favourites);
        EXPECT_FALSE(favourites->isChevronVisible());
    }
    auto again = showWindow();
    CollapsibleSectionHeader* collapsed = header(*again, "locations");
    ASSERT_TRUE(collapsed);
    EXPECT_TRUE(collapsed->isCollapsed());
    EXPECT_TRUE(collapsed->isChevronVisible());
    EXPECT_FALSE(row(*again, QStringLiteral("location:trash")));
}

// A USB stick as the desktop knows it: the kernel's table lists its mount, the disk service knows
// its label and that its drive can be ejected. The sidebar names it by its label, shows what is
// free on it (again as soon as a delete on it has ended) and ejects it through the disk service,
// whatever bytes its mount point's name holds (the table escapes a space and a backslash).
TEST_F(MainWindowSidebarTest, ARemovableStickShowsItsLabelAndFreeSpaceAndEjects)
{
    for (const QByteArray& name :
         {QByteArray("mnt-usb"), QByteArray("usb\xE9"), QByteArray("usb \xEE\xBE\x80\\xE9")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray mountPoint = FileNameBytes::fromText(dir->path()) + '/' + name;
        ejectAStick(FileNameBytes::toText(mountPoint));
        // QTemporaryDir cannot reach names that are not valid UTF-8.
        ::rmdir(mountPoint.constData());
    }
}

void MainWindowSidebarTest::ejectAStick(const QString& mountPoint)
{
    StandInStick stick(mountPoint);
    ASSERT_TRUE(stick.mounted())
        << "the FUSE file system did not mount (/dev/fuse, fuse3 and python3-fusepy are needed)";
    StandInDiskService disks({stick.device(), QStringLiteral("PLUMESTICK"), [&] { stick.unmount(); }});
    ASSERT_TRUE(disks.registered());
    constexpr qint64 capacity = 64 * 1024 * 1024;
    constexpr qint64 written = 20 * 1024 * 1024;
    ASSERT_TRUE(ByteNames::writeRaw(FileNameBytes::fromText(stick.root()) + "/photos.bin",
                                    QByteArray(written, 'x')));

    auto window = showWindow();
    const QUrl volume = QUrl::fromLocalFile(stick.root());
    const QString rowName = QStringLiteral("location:volume:") + stick.root();
    const auto title = [&]() -> QString {
        SidebarRow* found = row(*window, rowName);
        auto* label = found ? found->findChild<ElidedLabel*>(QStringLiteral("title")) : nullptr;
        return label ? label->text() : QString();
    };
    const auto capacityShown = [&] {
        return window->sidebar()->locations().capacities().value(volume);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return title() == QStringLiteral("PLUMESTICK"); }, 10000))
        << title().toStdString();
    EXPECT_EQ(capacityShown(), (VolumeMonitor::CapacityInfo{capacity - written, capacity}));
    EXPECT_TRUE(row(*window, rowName)->findChild<QToolButton*>(QStringLiteral("eject")));

    // Opened from its row; Delete Immediately from the File menu, on the stick.
    window->coordinator().setActivePanel(PanelID::left);
    SidebarRow* stickRow = row(*window, rowName);
    QTest::mouseClick(stickRow, Qt::LeftButton, {}, QPoint(5, stickRow->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->coordinator().activeTab(PanelID::left)->shownURL() == volume; },
        10000));
    auto* model = qobject_cast<FileListViewModel*>(
        window->coordinator().activeTab(PanelID::left)->viewModel());
    ASSERT_TRUE(model);
    const QUrl photos = QUrl::fromLocalFile(stick.root() + QStringLiteral("/photos.bin"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->item(photos).has_value(); }, 10000));
    model->setSelectedItemIDs({photos});
    QAction* deleteNow =
        TestSupport::childAction(window->menuBar(), QStringLiteral("menu.delete_immediately"));
    ASSERT_TRUE(deleteNow && deleteNow->isEnabled());
    deleteNow->trigger();
    QMessageBox* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            question =
                window->findChild<QMessageBox*>(QStringLiteral("deleteImmediatelyConfirmation"));
            return question && question->isVisible();
        },
        10000));
    for (QAbstractButton* button : question->buttons())
        if (question->buttonRole(button) == QMessageBox::DestructiveRole
            || question->buttonRole(button) == QMessageBox::AcceptRole)
            button->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return capacityShown() == VolumeMonitor::CapacityInfo{capacity, capacity}; }, 10000))
        << capacityShown().free;

    // Ejected from its row's button.
    window->coordinator().navigate(QUrl::fromLocalFile(dir->path()), PanelID::left);
    auto* eject = row(*window, rowName)->findChild<QToolButton*>(QStringLiteral("eject"));
    ASSERT_TRUE(eject);
    QTest::mouseClick(eject, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !row(*window, rowName); }, 10000));
    EXPECT_FALSE(stick.isInMountTable());
    EXPECT_TRUE(disks.calls().contains(QStringLiteral("Unmount")))
        << disks.calls().join(u',').toStdString();
    // The drive is ejected once the unmount that took the row away has answered.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return disks.calls().contains(QStringLiteral("Eject")); }, 10000))
        << disks.calls().join(u',').toStdString();
}
