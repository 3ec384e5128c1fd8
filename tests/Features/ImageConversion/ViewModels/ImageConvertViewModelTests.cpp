/*
 * Drives the view model of the convert sheet through loading, option changes and the final commit.
 * The fake converter supplies facts and estimates, while real files in a scratch folder show
 * whether a commit wrote anything. Estimates wait for a short delay after an option change, so
 * tests either wait for the loading flag to clear or sleep past the delay to prove that nothing
 * happened.
 */
#include "Features/ImageConversion/FakeImageConverter.h"
#include "Support/TestSupport.h"

#include "Features/ImageConversion/ViewModels/ImageConvertViewModel.h"
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ImageConvertViewModelTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = TestSupport::makeScratchDir();
    FakeImageConverter converter;

    QUrl url(const QString& name) const { return QUrl::fromLocalFile(dir->filePath(name)); }

    // Writes a real picture and registers matching facts with the fake. The byte size of 1000 is
    // made up, not that of the file. Call it before loading the model, or the file counts as not
    // being an image.
    QUrl image(const QString& name)
    {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::green);
        EXPECT_TRUE(picture.save(dir->filePath(name)));
        ImageSourceInfo info;
        info.url = url(name);
        info.pixelWidth = 40;
        info.pixelHeight = 20;
        info.byteSize = 1000;
        converter.infos.insert(info.url, info);
        return info.url;
    }

    std::unique_ptr<ImageConvertViewModel> makeModel(const QList<QUrl>& urls)
    {
        auto model = std::make_unique<ImageConvertViewModel>(urls, converter, nullptr,
                                                             ImageWriterSupport::current());
        // The fixed waits of 60 ms in the tests are twice this delay. Raising it means raising
        // them too.
        model->setEstimateDelay(30ms);
        model->setPreviewLoader([](const QUrl&, int maxPixel) {
            // The preview's size reveals the requested limit: 8 by 4 pixels means that 512 was
            // asked for.
            QImage preview(maxPixel / 64, maxPixel / 128, QImage::Format_RGB32);
            preview.fill(Qt::green);
            return QtFuture::makeReadyFuture(preview);
        });
        return model;
    }

    // ASSERT needs a function returning void and leaves only this helper, so a test continues even
    // if loading did not finish.
    static void load(ImageConvertViewModel& model)
    {
        QFuture<void> loading = model.load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loading.isFinished(); }));
    }
};

} // namespace

TEST_F(ImageConvertViewModelTest, LoadingFillsFactsPreviewAndAFirstEstimate)
{
    const QUrl pic = image("pic.png");
    auto model = makeModel({pic});
    EXPECT_EQ(model->options(), (ImageConvertOptions{ImageFormat::jpeg, 0.8, std::nullopt}));
    EXPECT_FALSE(model->canConvert());
    load(*model);
    ASSERT_TRUE(model->sourceInfo());
    EXPECT_EQ(model->sourceInfo()->pixelWidth, 40);
    EXPECT_EQ(model->previewImage().size(), QSize(8, 4));
    // The default quality of 0.8 times 1000 in the fake.
    EXPECT_EQ(model->estimatedSize(), 800);
    EXPECT_FALSE(model->isLoadingEstimate());
    EXPECT_TRUE(model->canConvert());
}

TEST_F(ImageConvertViewModelTest, ASingleFileThatIsNotAnImageCannotBeConverted)
{
    // The name says PNG, but the fake has no facts for it, and those decide, not the extension.
    TestSupport::writeFile(dir->filePath("notes.png"), "text");
    auto model = makeModel({url("notes.png")});
    load(*model);
    EXPECT_FALSE(model->sourceInfo());
    EXPECT_FALSE(model->canConvert());
    EXPECT_FALSE(model->estimatedSize());
    model->setOptions({ImageFormat::png, 0.5, {}});
    // Long enough for a delayed estimate to start, so an empty request list shows that none was
    // scheduled.
    QTest::qWait(60);
    EXPECT_TRUE(converter.estimateRequests.isEmpty());
    model->commitConvert();
    QTest::qWait(60);
    // Neither the default JPEG name nor the one for the PNG option set above may appear.
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("notes.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("notes.png.png")));
}

TEST_F(ImageConvertViewModelTest, SeveralFilesAreSubmittedEvenWhenTheFirstIsNoImage)
{
    TestSupport::writeFile(dir->filePath("notes.txt"), "text");
    const QUrl pic = image("pic.png");
    auto model = makeModel({url("notes.txt"), pic});
    load(*model);
    EXPECT_TRUE(model->canConvert());
    // The estimate belongs to the first file, which has no facts here. With several files that
    // does not block converting.
    EXPECT_FALSE(model->estimatedSize());
    // Without a panel model the shared converter writes the files directly.
    model->commitConvert();
    // The fake never writes a file, so this one must come from a real converter.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(dir->filePath("pic.jpg")); }));
}

TEST_F(ImageConvertViewModelTest, ChangedOptionsAreEstimatedOnceTheyRest)
{
    const QUrl pic = image("pic.png");
    auto model = makeModel({pic});
    load(*model);
    // Loading already asked for one estimate, which would spoil the count below.
    converter.estimateRequests.clear();
    QSignalSpy optionsChanged(model.get(), &ImageConvertViewModel::optionsChanged);

    // These equal the current options, so there is no signal and no new estimate.
    model->setOptions({ImageFormat::jpeg, 0.8, std::nullopt});
    EXPECT_EQ(optionsChanged.count(), 0);
    EXPECT_FALSE(model->isLoadingEstimate());

    // Five changes in quick succession each emit a signal, but each also restarts the delay. Only
    // the last, 0.3, reaches the converter and gives 300.
    for (double quality : {0.7, 0.6, 0.5, 0.4, 0.3})
        model->setOptions({ImageFormat::jpeg, quality, std::nullopt});
    EXPECT_EQ(optionsChanged.count(), 5);
    EXPECT_TRUE(model->isLoadingEstimate());
    // The old estimate stays readable until the new one arrives.
    EXPECT_EQ(model->estimatedSize(), 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isLoadingEstimate(); }));
    ASSERT_EQ(converter.estimateRequests.size(), 1);
    EXPECT_DOUBLE_EQ(converter.estimateRequests.first().quality, 0.3);
    EXPECT_EQ(model->estimatedSize(), 300);
}
