#include "FileCommandFixture.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/FootprintTitle.h"
#include "Features/ImageConversion/ViewModels/ImageConvertOutcomeSummary.h"
#include "Infrastructure/ImageConversion/ImageConversionService.h"

#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two 1×1 frames: an animation as far as the readers are concerned.
QByteArray twoFrameGif()
{
    const QByteArray header = QByteArray::fromHex("474946383961010001008000000000"
                                                  "00ffffff");
    const QByteArray frame = QByteArray::fromHex("2c0000000001000100000202440100");
    return header + frame + frame + QByteArray::fromHex("3b");
}

class FileListImageConvertTest : public FileCommandFixture {
protected:
    void makeImage(const QString& name)
    {
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30, 128));
        ASSERT_TRUE(image.save(path(name)));
    }
};

} // namespace

TEST_F(FileListImageConvertTest, AQuickConversionOfStillImagesWritesJournalsAndLists)
{
    makeImage("one.png");
    makeImage("two.png");
    makeImage("three.png");
    reloadAndWait();
    QFuture<void> asked =
        model->requestQuickConvert(urls({"one.png", "two.png", "three.png"}), ImageFormat::jpeg);
    ASSERT_TRUE(waitFor([&] { return asked.isFinished(); }));
    EXPECT_FALSE(model->pendingImageConvert().has_value());
    ASSERT_TRUE(queueIsIdle());

    for (const QString name : {"one.jpg", "two.jpg", "three.jpg"}) {
        QImage written(path(name));
        EXPECT_FALSE(written.isNull()) << name.toStdString();
        EXPECT_FALSE(written.hasAlphaChannel());
    }
    ASSERT_EQ(footprints.footprints().size(), 1);
    const Footprint& entry = footprints.footprints().first();
    EXPECT_EQ(entry.kind, FootprintKind::convertImage);
    EXPECT_EQ(entry.steps.size(), 3);
    EXPECT_EQ(entry.steps.first(), ReverseStep::trashCreated(url("one.jpg")));
    EXPECT_TRUE(center->pendingErrors().isEmpty());
    ASSERT_TRUE(waitFor([&] { return listedNames().contains("three.jpg"); }));
    EXPECT_TRUE(QDir(m_folder).entryList({"*.tpimgtmp"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(FileListImageConvertTest, AnAnimatedImageSendsTheWholeChoiceToTheSheet)
{
    makeImage("still.png");
    TestSupport::writeFile(path("moving.gif"), twoFrameGif());
    QFuture<void> asked =
        model->requestQuickConvert(urls({"still.png", "moving.gif"}), ImageFormat::png);
    ASSERT_TRUE(waitFor([&] { return asked.isFinished(); }));
    ASSERT_TRUE(model->pendingImageConvert().has_value());
    EXPECT_EQ(model->pendingImageConvert()->urls, urls({"still.png", "moving.gif"}));
    EXPECT_TRUE(center->jobs().isEmpty());

    model->setPendingImageConvert(std::nullopt);
    model->requestImageConvert({});
    EXPECT_FALSE(model->pendingImageConvert().has_value());
}

TEST_F(FileListImageConvertTest, SkippedFilesAreReportedOnceAndOnlyWrittenFilesJournaled)
{
    makeImage("pic.png");
    makeFiles({"notes.txt"});
    model->startImageConvert(urls({"pic.png", "notes.txt"}), {ImageFormat::png, 0.8, 4});
    ASSERT_TRUE(queueIsIdle());
    const QImage written(path("pic 2.png"));
    EXPECT_EQ(written.width(), 4);
    ASSERT_EQ(center->pendingErrors().size(), 1);
    ASSERT_EQ(footprints.footprints().size(), 1);
    EXPECT_EQ(footprints.footprints().first().title,
              makeFootprintTitle(FootprintKind::convertImage, {"pic 2.png"}));

    ASSERT_TRUE(waitFor([&] { return listedNames().contains("pic 2.png"); }));
    const int listings = repository->listingCalls;
    model->startImageConvert(urls({"notes.txt"}), {ImageFormat::png, 0.8, std::nullopt});
    ASSERT_TRUE(queueIsIdle());
    ASSERT_EQ(center->pendingErrors().size(), 2);
    EXPECT_EQ(center->pendingErrors().last().message,
              ImageConvertOutcomeSummary(
                  {ConversionOutcome::skipped(url("notes.txt"),
                                              ConversionOutcome::SkipReason::notAnImage)})
                  .allFailedMessage());
    EXPECT_EQ(footprints.footprints().size(), 1);
    QTest::qWait(50);
    EXPECT_EQ(repository->listingCalls, listings);
}

TEST_F(FileListImageConvertTest, ACancelledConversionKeepsAndJournalsWhatWasWritten)
{
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("p%1.png").arg(i);
        QImage image(600, 600, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path(names.last())));
    }
    model->setImageConvertCancelPoll(std::chrono::milliseconds(5));
    model->startImageConvert(urls(names), {ImageFormat::png, 0.8, std::nullopt});
    ASSERT_TRUE(waitFor([&] {
        return !center->jobs().isEmpty() && center->jobs().first()->progress()->completed() >= 1;
    }));
    center->cancel(center->jobs().first()->id());
    ASSERT_TRUE(queueIsIdle());
    const QStringList outputs = QDir(m_folder).entryList({"p* 2.png"});
    EXPECT_GE(outputs.size(), 1);
    EXPECT_LT(outputs.size(), 40);
    ASSERT_EQ(footprints.footprints().size(), 1);
    EXPECT_EQ(footprints.footprints().first().steps.size(), outputs.size());
    EXPECT_EQ(center->pendingErrors().size(), 1);
}

TEST_F(FileListImageConvertTest, CancellingStillStopsAConversionWhoseTabWasClosed)
{
    makeImage("a.png");
    makeImage("b.png");
    makeImage("c.png");
    // The converter is held before "gate.png", after its first file, until the test lets it on.
    QSemaphore letGo;
    ImageConversionService::shared().setBatchFileGate([&letGo](const QUrl& url) {
        if (url.fileName() == QLatin1String("gate.png"))
            letGo.acquire();
    });
    bool released = false;
    const auto releaseGate = [&] {
        if (!std::exchange(released, true))
            letGo.release();
        return waitFor([&] { return center->jobs().isEmpty(); }, 30000);
    };
    const auto ungate = qScopeGuard([&] {
        releaseGate();
        ImageConversionService::shared().setBatchFileGate({});
    });
    model->setImageConvertCancelPoll(std::chrono::milliseconds(5));
    model->startImageConvert(urls({"a.png", "gate.png", "b.png", "c.png"}),
                             {ImageFormat::png, 0.8, std::nullopt});
    const bool firstDone = waitFor([&] {
        return !center->jobs().isEmpty() && center->jobs().first()->progress()->completed() >= 1;
    });
    if (!firstDone) {
        releaseGate();
        FAIL() << "the first file was never converted";
    }
    // The tab closes while the job runs; the user then cancels the job in the queue.
    model.reset();
    center->cancel(center->jobs().first()->id());
    // Long enough for the cancel poll to run many times while the gate holds the converter.
    QTest::qWait(200);
    ASSERT_TRUE(releaseGate());
    EXPECT_TRUE(QFileInfo::exists(path("a 2.png")));
    EXPECT_FALSE(QFileInfo::exists(path("b 2.png")));
    EXPECT_FALSE(QFileInfo::exists(path("c 2.png")));
}
