#include "FileCommandFixture.h"

#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Platform/UserDefaults.h"

namespace {

const QString setting = QStringLiteral("showFolderSizesInList");

class FileListFolderSizesTest : public FileCommandFixture {
protected:
    void SetUp() override
    {
        FileCommandFixture::SetUp();
        QDir().mkpath(path("empty"));
        TestSupport::writeFile(path("full/one.bin"), QByteArray(1000, 'x'));
        TestSupport::writeFile(path("big.bin"), QByteArray(5000, 'y'));
        QFile::link(path("big.bin"), path("full/link.bin"));
        TestSupport::writeFile(path("nested/deeper/two.bin"), QByteArray(300, 'z'));
    }
    void TearDown() override
    {
        UserDefaults::standard().set(setting, QVariant());
        FileCommandFixture::TearDown();
    }

    std::optional<qint64> sizeOf(const QString& name) const
    {
        for (const FileItem& item : model->items()) {
            if (item.name == name)
                return item.size;
        }
        return std::nullopt;
    }
    bool allMeasured() const { return sizeOf("empty") && sizeOf("full") && sizeOf("nested"); }
};

} // namespace

TEST_F(FileListFolderSizesTest, WithTheSettingOffNoFolderIsMeasured)
{
    reloadAndWait();
    model->recomputeFolderSizesIfEnabled();
    QTest::qWait(100);
    EXPECT_FALSE(sizeOf("full").has_value());
    EXPECT_FALSE(sizeOf("empty").has_value());
}

TEST_F(FileListFolderSizesTest, MeasuresEveryFileBelowOnceAndShowsKnownTotalsAtOnce)
{
    UserDefaults::standard().set(setting, true);
    reloadAndWait();
    ASSERT_TRUE(waitFor([&] { return allMeasured(); }));
    EXPECT_EQ(sizeOf("empty"), 0);
    EXPECT_EQ(sizeOf("full"), 1000); // the link adds nothing
    EXPECT_EQ(sizeOf("nested"), 300);

    // Unchanged folders show their totals with the listing itself.
    reloadAndWait();
    EXPECT_TRUE(allMeasured());

    // A file added two levels down leaves the folder's own date alone: the old total stays.
    TestSupport::writeFile(path("nested/deeper/three.bin"), QByteArray(50, 'w'));
    TestSupport::writeFile(path("full/two.bin"), QByteArray(20, 'v'));
    reloadAndWait();
    EXPECT_EQ(sizeOf("nested"), 300);
    ASSERT_TRUE(waitFor([&] { return sizeOf("full") == 1020; }));
}

TEST_F(FileListFolderSizesTest, NothingIsMeasuredWhileASearchIsShown)
{
    UserDefaults::standard().set(setting, true);
    model->search().setIsActive(true);
    reloadAndWait();
    QTest::qWait(150);
    EXPECT_FALSE(sizeOf("full").has_value());
}

TEST_F(FileListFolderSizesTest, StoppingKeepsTheTotalsShownAndMeasuresNoMore)
{
    UserDefaults::standard().set(setting, true);
    reloadAndWait();
    ASSERT_TRUE(waitFor([&] { return allMeasured(); }));

    TestSupport::writeFile(path("full/more.bin"), QByteArray(7, 'm'));
    model->recomputeFolderSizesIfEnabled();
    model->cancelFolderSizes();
    QTest::qWait(150);
    EXPECT_EQ(sizeOf("full"), 1000);
}
