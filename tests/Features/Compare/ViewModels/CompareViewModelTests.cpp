#include "Support/TestSupport.h"
#include "Support/ThreadGate.h"

#include "Domain/Support/Localization.h"
#include "Features/Compare/ViewModels/CompareViewModel.h"
#include "Infrastructure/Compare/FileCompareService.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Mode = CompareViewModel::Mode;
using OutcomeKind = CompareViewModel::Outcome::Kind;

class CompareViewModelTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = TestSupport::makeScratchDir();
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(dir->filePath(relative)); }

    static void pickBoth(CompareViewModel& model, const QUrl& first, const QUrl& second)
    {
        QList<QUrl> answers{first, second};
        model.setTargetPicker(
            [&answers](Mode, bool) -> std::optional<QUrl> { return answers.takeFirst(); });
        model.pickFirst();
        model.pickSecond();
    }

    static void runToEnd(CompareViewModel& model)
    {
        model.run();
        ASSERT_TRUE(model.isRunning());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isRunning(); }));
    }
};

} // namespace

TEST_F(CompareViewModelTest, APrefillSetsTheModeAndTheFirstTarget)
{
    TestSupport::writeFile(dir->filePath("f.txt"), "x");
    const CompareViewModel file(url("f.txt"));
    EXPECT_EQ(file.mode(), Mode::file);
    EXPECT_EQ(file.firstURL(), url("f.txt"));
    EXPECT_FALSE(file.secondURL());
    EXPECT_FALSE(file.canRun());

    const CompareViewModel folder(QUrl::fromLocalFile(dir->path()));
    EXPECT_EQ(folder.mode(), Mode::folder);
    EXPECT_TRUE(folder.firstURL());

    const CompareViewModel missing(url("gone"));
    EXPECT_EQ(missing.mode(), Mode::folder);
    EXPECT_FALSE(missing.firstURL());
}

TEST_F(CompareViewModelTest, RunsGiveVerdictsAndAModeChangeResets)
{
    TestSupport::writeFile(dir->filePath("L/a"), "1");
    TestSupport::writeFile(dir->filePath("R/a"), "2");
    CompareViewModel model(std::nullopt);
    pickBoth(model, url("L"), url("L"));
    runToEnd(model);
    ASSERT_TRUE(model.outcome());
    EXPECT_EQ(model.outcome()->kind, OutcomeKind::identical);
    EXPECT_TRUE(model.progressPath().isEmpty());

    pickBoth(model, url("L"), url("R"));
    EXPECT_FALSE(model.outcome());
    runToEnd(model);
    ASSERT_TRUE(model.outcome());
    EXPECT_EQ(model.outcome()->kind, OutcomeKind::folderDifferences);
    EXPECT_EQ(model.outcome()->result.differences.size(), 1);

    model.setIncludeHidden(true);
    EXPECT_TRUE(model.outcome());
    model.setMode(Mode::folder);
    EXPECT_TRUE(model.firstURL());
    model.setMode(Mode::file);
    EXPECT_FALSE(model.firstURL());
    EXPECT_FALSE(model.outcome());

    pickBoth(model, url("L/a"), url("R/a"));
    runToEnd(model);
    EXPECT_EQ(model.outcome()->kind, OutcomeKind::fileDifferent);

    pickBoth(model, url("L"), url("R/a"));
    runToEnd(model);
    EXPECT_FALSE(model.outcome());
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(*model.errorMessage(), L10n::text("compare.error.special_file"));
}

TEST_F(CompareViewModelTest, ACancelledRunShowsNothing)
{
    for (int i = 0; i < 200; ++i) {
        TestSupport::writeFile(dir->filePath(QStringLiteral("L/%1").arg(i)), QByteArray(1000, 'a'));
        TestSupport::writeFile(dir->filePath(QStringLiteral("R/%1").arg(i)), QByteArray(1000, 'a'));
    }
    // The service's worker is busy with another comparison, held at its first file, until the
    // run has been cancelled: the run starts cancelled however fast the machine.
    auto service = std::make_shared<FileCompareService>();
    TestSupport::ThreadGate gate;
    const QFuture<FolderCompareResult> busy = service->compareFolders(
        url("L"), url("R"), false, [&gate](const QString&) { gate.hold(); }, nullptr);
    CompareViewModel model(std::nullopt, std::nullopt, nullptr, service);
    pickBoth(model, url("L"), url("R"));
    model.run();
    model.cancelRun();
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isRunning(); }));
    EXPECT_FALSE(model.outcome());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.progressPath().isEmpty());
}
