#include "Features/Uninstaller/FakeApplicationRemover.h"
#include "Support/TestSupport.h"

#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"
#include "Features/Uninstaller/Views/ApplicationDeleterSheet.h"
#include "Infrastructure/Uninstaller/ApplicationDeleterScanner.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ApplicationDeleterSheetTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> home = TestSupport::makeScratchDir();
    ApplicationDeleterScanner scanner{ApplicationDataFolders::forHome(home->path())};
    FakeApplicationRemover remover;
    QList<ApplicationDeleterViewModel::TrashRun> completed;
    int cancels = 0;
    std::unique_ptr<ApplicationDeleterSheet> sheet;

    void SetUp() override
    {
        TestSupport::writeFile(home->filePath(".local/share/applications/org.example.Pad.desktop"),
                               "[Desktop Entry]\nName=Pad\n");
        for (const char* leftover :
             {".config/org.example.Pad", ".cache/org.example.Pad", ".local/share/org.example.Pad",
              ".local/state/org.example.Pad"})
            TestSupport::writeFile(home->filePath(QString::fromLatin1(leftover)), "");
        auto* model = new ApplicationDeleterViewModel(
            QUrl::fromLocalFile(
                home->filePath(".local/share/applications/org.example.Pad.desktop")),
            scanner, remover);
        sheet = std::make_unique<ApplicationDeleterSheet>(
            model, [this](const ApplicationDeleterViewModel::TrashRun& run) { completed << run; },
            [this] { ++cancels; });
        sheet->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->viewModel().isLoading(); }));
    }

    QPushButton* confirm() { return sheet->findChild<QPushButton*>("confirmButton"); }
};

} // namespace

TEST_F(ApplicationDeleterSheetTest, RowsAndCheckMarksDriveTheConfirmButton)
{
    const QList<QCheckBox*> checks = sheet->findChildren<QCheckBox*>("candidateCheck");
    ASSERT_EQ(checks.size(), 5);
    EXPECT_EQ(sheet->findChildren<QWidget*>("rowDivider").size(), 4);
    EXPECT_EQ(sheet->findChildren<QLabel*>("sizeText").first()->text(),
              DataSizeText::format(sheet->viewModel().candidates().first().sizeBytes));
    EXPECT_TRUE(confirm()->isEnabled());
    for (QCheckBox* check : checks)
        check->click();
    EXPECT_TRUE(sheet->viewModel().checkedCandidates().isEmpty());
    EXPECT_FALSE(confirm()->isEnabled());
    checks.last()->click();
    EXPECT_TRUE(confirm()->isEnabled());
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

TEST_F(ApplicationDeleterSheetTest, AFailedRunShowsTheCountAndThreeLines)
{
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.size() == 1; }));
    EXPECT_TRUE(completed.first().hadFailures);
    EXPECT_TRUE(sheet->findChild<QWidget*>("failuresBanner")->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel*>("failuresHeadline")->text(),
              L10n::format("app_deleter.error.partial_failure", {"5"}));
    int shownLines = 0;
    for (QLabel* line : sheet->findChildren<QLabel*>("failureLine"))
        shownLines += line->isVisible() ? 1 : 0;
    EXPECT_EQ(shownLines, 3);
    EXPECT_FALSE(sheet->findChild<QWidget*>("manualBanner")->isVisible());
}
