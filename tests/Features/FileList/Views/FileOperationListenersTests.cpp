#include "../ViewModels/FileCommandFixture.h"

#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Features/FileList/Views/FileOperationListeners.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class FileOperationListenersTest : public FileCommandFixture {
protected:
    void SetUp() override
    {
        FileCommandFixture::SetUp();
        makeFiles({"a.txt", "b.txt", "c.txt"});
        reloadAndWait();
        FileOperationListeners::Services services;
        services.share = [this](const QList<QUrl>& urls) { shared << urls; };
        services.showInfo = [this](const QList<QUrl>& urls, const QList<FileItem>&) {
            shownInfo << urls;
        };
        services.revealInFileManager = [this](const QList<QUrl>& urls) { revealed << urls; };
        router = std::make_unique<FileOperationListeners>(model.get(), nullptr, PanelID::right,
                                                          nullptr, services);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        router.reset();
        FileCommandFixture::TearDown();
    }

    static void post(const QString& name, std::optional<PanelID> panel = PanelID::right)
    {
        NotificationCenter::defaultCenter().post(name, panel ? PanelNotificationObject::box(*panel)
                                                             : QVariant());
    }

    std::unique_ptr<FileOperationListeners> router;
    QList<QList<QUrl>> shared;
    QList<QUrl> shownInfo;
    QList<QList<QUrl>> revealed;
};

} // namespace

TEST_F(FileOperationListenersTest, ActsOnlyOnCommandsForItsOwnPanel)
{
    post(NotificationName::tessaplumeSelectAll, PanelID::left);
    post(NotificationName::tessaplumeSelectAll, std::nullopt);
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeSelectAll,
                                             QStringLiteral("right"));
    EXPECT_TRUE(model->selectedItemIDs().isEmpty());

    post(NotificationName::tessaplumeSelectAll);
    EXPECT_EQ(model->selectedItemIDs().size(), 3);
}

TEST_F(FileOperationListenersTest, WithNothingSelectedCopyRevealAndDeleteDoNothing)
{
    post(NotificationName::tessaplumeFileCopy);
    post(NotificationName::tessaplumeFileCut);
    post(NotificationName::tessaplumeFileRevealInFileManager);
    post(NotificationName::tessaplumeFileDeleteImmediately);
    post(NotificationName::tessaplumeFileShare);
    EXPECT_FALSE(FilePasteboardService::shared().currentURLs().has_value());
    EXPECT_TRUE(revealed.isEmpty());
    EXPECT_FALSE(model->pendingDeleteImmediately().has_value());
    ASSERT_EQ(shared.size(), 1); // the share picker shows nothing for an empty list itself
    EXPECT_TRUE(shared.first().isEmpty());
}

TEST_F(FileOperationListenersTest, SelectionCommandsReachTheirServicesInDisplayOrder)
{
    model->setSelectedItemIDs({url("c.txt"), url("a.txt"), url("b.txt")});
    post(NotificationName::tessaplumeFileGetInfo);
    EXPECT_EQ(shownInfo, urls({"a.txt", "b.txt", "c.txt"}));
    post(NotificationName::tessaplumeFileRevealInFileManager);
    EXPECT_EQ(revealed, QList<QList<QUrl>>{urls({"a.txt", "b.txt", "c.txt"})});
    post(NotificationName::tessaplumeFileCopy);
    EXPECT_EQ(FilePasteboardService::shared().currentURLs(), urls({"a.txt", "b.txt", "c.txt"}));
    post(NotificationName::tessaplumeFileDeleteImmediately);
    EXPECT_EQ(model->pendingDeleteImmediately(), urls({"a.txt", "b.txt", "c.txt"}));
}

TEST_F(FileOperationListenersTest, TrashReadsTheSelectionWhenItsTaskRuns)
{
    model->setSelectedItemIDs({url("a.txt")});
    post(NotificationName::tessaplumeFileMoveToTrash);
    model->setSelectedItemIDs({url("b.txt")});
    ASSERT_TRUE(
        waitFor([&] { return !center->jobs().isEmpty() || !listedNames().contains("b.txt"); }));
    ASSERT_TRUE(queueIsIdle());
    EXPECT_TRUE(QFileInfo::exists(path("a.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("b.txt")));
}

TEST_F(FileOperationListenersTest, TwoPastesInQuickSuccessionStartTwoJobs)
{
    TestSupport::writeFile(m_scratch->filePath("elsewhere/x.txt"), "x");
    FilePasteboardService::shared().copy(
        {QUrl::fromLocalFile(m_scratch->filePath("elsewhere/x.txt"))});
    blockQueue();
    post(NotificationName::tessaplumeFilePaste);
    post(NotificationName::tessaplumeFilePaste);
    ASSERT_TRUE(waitFor([&] { return center->jobs().size() == 3; }));
}

TEST_F(FileOperationListenersTest, ReloadPanelsReloadsWhateverItsObject)
{
    const int listings = repository->listingCalls;
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeReloadPanels);
    ASSERT_TRUE(waitFor([&] { return repository->listingCalls == listings + 1; }));
    post(NotificationName::tessaplumeReloadPanels, PanelID::left);
    ASSERT_TRUE(waitFor([&] { return repository->listingCalls == listings + 2; }));
}

TEST_F(FileOperationListenersTest, CommandsActOnTheTargetModelWhileOneIsGiven)
{
    // As in the column browser: the focused column's model, not the panel's hidden one.
    QDir(m_folder).mkdir("column");
    FileListViewModel column(QUrl::fromLocalFile(m_folder + "/column"),
                             repository);
    FileListViewModel* target = &column;
    router->setCommandTarget([&target] { return target; });
    post(NotificationName::tessaplumeSelectAll);
    EXPECT_TRUE(model->selectedItemIDs().isEmpty());
    post(NotificationName::tessaplumeFileNewFolder);
    ASSERT_TRUE(waitFor([&] {
        return QDir(m_folder + "/column").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1;
    }));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    // Without a target the panel's own model acts again.
    target = nullptr;
    post(NotificationName::tessaplumeSelectAll);
    EXPECT_EQ(model->selectedItemIDs().size(), 3);
}

TEST_F(FileOperationListenersTest, RenameOpensTheFieldAndOpenNeedsASelection)
{
    post(NotificationName::tessaplumeFileOpen); // nothing selected, no coordinator: nothing
    model->setSelectedItemIDs({url("b.txt")});
    post(NotificationName::tessaplumeFileRename);
    EXPECT_EQ(model->renamingItemID(), url("b.txt"));
}
