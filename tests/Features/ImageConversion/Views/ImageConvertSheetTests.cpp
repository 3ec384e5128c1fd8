#include "Features/ImageConversion/FakeImageConverter.h"

#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"
#include "Features/ImageConversion/ViewModels/ImageConvertViewModel.h"
#include "Features/ImageConversion/Views/ImageConvertSheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ImageConvertSheetTest : public ::testing::Test {
protected:
    FakeImageConverter converter;
    int closes = 0;
    const QUrl pic = QUrl::fromLocalFile("/nowhere/pic.png");
    const QUrl notes = QUrl::fromLocalFile("/nowhere/notes.txt");

    ImageConvertSheetTest()
    {
        ImageSourceInfo info;
        info.url = pic;
        info.pixelWidth = 640;
        info.pixelHeight = 480;
        info.byteSize = 2000;
        info.frameCount = 3;
        converter.infos.insert(pic, info);
    }

    std::unique_ptr<ImageConvertSheet> show(const QList<QUrl>& urls)
    {
        auto sheet =
            std::make_unique<ImageConvertSheet>(urls, nullptr, converter, [this] { ++closes; });
        sheet->show();
        return sheet;
    }

    template <typename T> static T* child(QWidget& sheet, const char* name)
    {
        return sheet.findChild<T*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(ImageConvertSheetTest, DescribesTheFirstImageAndCountsTheFiles)
{
    auto sheet = show({pic, notes});
    EXPECT_EQ(sheet->width(), 600);
    EXPECT_GE(sheet->height(), 460);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->viewModel().sourceInfo().has_value(); }));
    EXPECT_EQ(child<QLabel>(*sheet, "countBadge")->text(),
              L10n::format("image_convert.multi_count %lld", {"2"}));
    EXPECT_EQ(child<QLabel>(*sheet, "dimensionsValue")->text(),
              L10n::format("image_convert.info.dimensions %lld %lld", {"640", "480"}));
    EXPECT_TRUE(child<QLabel>(*sheet, "multiFrameNotice")->isVisible());
    EXPECT_FALSE(child<QLabel>(*sheet, "notImage")->isVisible());
    EXPECT_EQ(child<QPushButton>(*sheet, "convertButton")->text(),
              L10n::format("image_convert.action.convert_n %lld", {"2"}));
}

TEST_F(ImageConvertSheetTest, ASingleNonImageShowsWhyAndCannotConvert)
{
    auto sheet = show({notes});
    QTest::qWait(20);
    EXPECT_EQ(child<QLabel>(*sheet, "countBadge"), nullptr);
    EXPECT_TRUE(child<QLabel>(*sheet, "notImage")->isVisible());
    EXPECT_FALSE(child<QWidget>(*sheet, "infoBlock")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*sheet, "convertButton")->isEnabled());
    EXPECT_EQ(child<QLabel>(*sheet, "estimateText")->text(), "—");
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 0);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ImageConvertSheetTest, ControlsWriteTheOptions)
{
    auto sheet = show({pic});
    ImageConvertViewModel& model = sheet->viewModel();
    QWidget* quality = child<QWidget>(*sheet, "qualitySection");
    EXPECT_TRUE(quality->isVisible());
    EXPECT_EQ(child<QLineEdit>(*sheet, "qualityField")->text(), "80");

    child<QPushButton>(*sheet, "format.png")->click();
    EXPECT_EQ(model.options().format, ImageFormat::png);
    EXPECT_FALSE(quality->isVisible());
    child<QPushButton>(*sheet, "format.jpeg")->click();
    EXPECT_TRUE(quality->isVisible());

    QLineEdit* field = child<QLineEdit>(*sheet, "qualityField");
    const struct {
        const char* typed;
        const char* shown;
        double quality;
    } entries[] = {{"5", "10", 0.1}, {"150", "100", 1.0}, {"45", "45", 0.45}};
    for (const auto& entry : entries) {
        field->setText(QString::fromLatin1(entry.typed));
        emit field->editingFinished();
        EXPECT_DOUBLE_EQ(model.options().quality, entry.quality) << entry.typed;
        EXPECT_EQ(field->text(), QString::fromLatin1(entry.shown));
    }

    QCheckBox* keep = child<QCheckBox>(*sheet, "keepSize");
    EXPECT_TRUE(keep->isChecked());
    EXPECT_EQ(model.options().maxDimension, std::nullopt);
    keep->click();
    EXPECT_EQ(model.options().maxDimension, 2048);
    child<QLineEdit>(*sheet, "maxPxField")->setText(" 300 ");
    EXPECT_EQ(model.options().maxDimension, 300);
    keep->click();
    EXPECT_EQ(model.options().maxDimension, std::nullopt);
    EXPECT_EQ(child<QLineEdit>(*sheet, "maxPxField")->text(), " 300 ");
}

TEST_F(ImageConvertSheetTest, TheEstimateRowFollowsTheModel)
{
    auto sheet = show({pic});
    QLabel* estimate = child<QLabel>(*sheet, "estimateText");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->viewModel().estimatedSize().has_value(); }));
    EXPECT_EQ(
        estimate->text(),
        L10n::format("image_convert.estimate %@ %@",
                     {DataSizeText::format(800), "40%"}));
    EXPECT_FALSE(estimate->property("redacted").toBool());
    sheet->viewModel().setOptions({ImageFormat::jpeg, 0.5, std::nullopt});
    EXPECT_TRUE(estimate->property("redacted").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !estimate->property("redacted").toBool(); }));

    child<QPushButton>(*sheet, "closeButton")->click();
    EXPECT_EQ(closes, 1);
}
