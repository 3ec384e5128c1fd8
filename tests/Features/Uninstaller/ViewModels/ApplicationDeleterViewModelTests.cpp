#include "Features/Uninstaller/FakeApplicationRemover.h"
#include "Support/TestSupport.h"

#include "Domain/Support/Localization.h"
#include "Features/Uninstaller/ViewModels/ApplicationDeleterViewModel.h"
#include "Infrastructure/Uninstaller/ApplicationDeleterScanner.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Category = ApplicationDeleterCandidate::Category;

class ApplicationDeleterViewModelTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> home = TestSupport::makeScratchDir();
    ApplicationDeleterScanner scanner{ApplicationDataFolders::forHome(home->path())};
    FakeApplicationRemover remover;
    QUrl app, config, cache, sandbox;
    std::unique_ptr<ApplicationDeleterViewModel> model;

    void SetUp() override
    {
        TestSupport::writeFile(home->filePath(".local/share/applications/org.example.Pad.desktop"),
                               "[Desktop Entry]\nName=Pad\nExec=pad\n");
        TestSupport::writeFile(home->filePath(".config/org.example.Pad/rc"), "x");
        TestSupport::writeFile(home->filePath(".cache/org.example.Pad/c"), "x");
        ASSERT_TRUE(QDir().mkpath(home->filePath(".var/app/org.example.Pad")));
        app = QUrl::fromLocalFile(
            home->filePath(".local/share/applications/org.example.Pad.desktop"));
        config = QUrl::fromLocalFile(home->filePath(".config/org.example.Pad"));
        cache = QUrl::fromLocalFile(home->filePath(".cache/org.example.Pad"));
        sandbox = QUrl::fromLocalFile(home->filePath(".var/app/org.example.Pad"));
        model = std::make_unique<ApplicationDeleterViewModel>(app, scanner, remover);
        QFuture<void> loading = model->load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loading.isFinished(); }));
    }

    ApplicationDeleterViewModel::TrashRun trash()
    {
        QFuture<ApplicationDeleterViewModel::TrashRun> run = model->performTrash();
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.isFinished(); }));
        return run.result();
    }

    QList<QUrl> candidateURLs() const
    {
        QList<QUrl> urls;
        for (const ApplicationDeleterCandidate& candidate : model->candidates())
            urls << candidate.url;
        return urls;
    }
};

} // namespace

TEST_F(ApplicationDeleterViewModelTest, LoadingChecksEveryCandidate)
{
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(candidateURLs(), QList<QUrl>({app, config, sandbox, cache}));
    EXPECT_EQ(model->checkedCandidates().size(), 4);
    model->setChecked(app, false);
    EXPECT_EQ(model->checkedCandidates().size(), 3);
}

TEST_F(ApplicationDeleterViewModelTest, TrashesInOneRequestRetriesTheRestAndKeepsContainers)
{
    model->setChecked(app, false);
    remover.recyclable = {cache};
    remover.retryable = {config};
    const ApplicationDeleterViewModel::TrashRun run = trash();

    ASSERT_EQ(remover.recycleRequests.size(), 1);
    EXPECT_EQ(remover.recycleRequests.first(), QList<QUrl>({config, cache}));
    EXPECT_EQ(remover.retryRequests, QList<QUrl>({config}));
    ASSERT_EQ(run.items.size(), 2);
    EXPECT_EQ(run.items[0].original, cache);
    EXPECT_TRUE(run.items[0].trashed);
    EXPECT_EQ(run.items[1].original, config);
    EXPECT_FALSE(run.items[1].trashed);
    EXPECT_TRUE(run.hadFailures);
    EXPECT_EQ(remover.revealed, QList<QList<QUrl>>({{sandbox}}));
    EXPECT_EQ(model->manualNotice(), L10n::format("app_deleter.manual_notice", {"1"}));
    EXPECT_TRUE(model->failures().isEmpty());
    EXPECT_EQ(candidateURLs(), QList<QUrl>({app, sandbox}));
    EXPECT_FALSE(model->isDeleting());
}

TEST_F(ApplicationDeleterViewModelTest, FailuresStayCheckedAndAreReported)
{
    model->setChecked(sandbox, false);
    remover.recyclable = {app};
    const ApplicationDeleterViewModel::TrashRun run = trash();
    EXPECT_TRUE(run.hadFailures);
    ASSERT_EQ(model->failures().size(), 2);
    EXPECT_EQ(model->failures()[0].url, config);
    EXPECT_EQ(model->failures()[0].message, "locked");
    EXPECT_EQ(candidateURLs(), QList<QUrl>({config, sandbox, cache}));
    EXPECT_FALSE(model->manualNotice());

    remover.recyclable = {config, cache};
    const ApplicationDeleterViewModel::TrashRun second = trash();
    EXPECT_FALSE(second.hadFailures);
    EXPECT_TRUE(model->failures().isEmpty());
    EXPECT_EQ(candidateURLs(), QList<QUrl>({sandbox}));
}

TEST_F(ApplicationDeleterViewModelTest, NothingCheckedOrARunningRemovalDoNothing)
{
    for (const QUrl& url : candidateURLs())
        model->setChecked(url, false);
    const ApplicationDeleterViewModel::TrashRun none = trash();
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_FALSE(none.hadFailures);
    EXPECT_TRUE(remover.recycleRequests.isEmpty());

    model->setChecked(cache, true);
    remover.recyclable = {cache};
    remover.holdRecycle = true;
    QFuture<ApplicationDeleterViewModel::TrashRun> first = model->performTrash();
    EXPECT_TRUE(model->isDeleting());
    QFuture<ApplicationDeleterViewModel::TrashRun> second = model->performTrash();
    ASSERT_TRUE(second.isFinished());
    EXPECT_TRUE(second.result().items.isEmpty());
    EXPECT_EQ(remover.recycleRequests.size(), 1);
    remover.releaseRecycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isFinished(); }));
    EXPECT_EQ(first.result().items.size(), 1);
    EXPECT_FALSE(first.result().hadFailures);
}

TEST_F(ApplicationDeleterViewModelTest, ClosingTheSheetMidRunKeepsTheSecondAttempts)
{
    remover.recyclable = {cache};
    remover.retryable = {config};
    remover.holdRecycle = true;
    QFuture<ApplicationDeleterViewModel::TrashRun> run = model->performTrash();
    model.reset();
    remover.releaseRecycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.isFinished(); }, 10000));
    EXPECT_EQ(remover.retryRequests, QList<QUrl>({app, config}));
    QList<QUrl> removed;
    for (const FileListViewModel::TrashedItem& item : run.result().items)
        removed << item.original;
    EXPECT_EQ(removed, QList<QUrl>({cache, config}));
    EXPECT_TRUE(run.result().hadFailures);
}
