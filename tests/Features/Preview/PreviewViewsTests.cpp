/*
 * Runs the preview widgets on small files that the tests write into a temporary directory, and
 * reads the outcome back through accessors and child widgets. Loading finishes while the event
 * loop runs, so a typical test builds a view, waits with QTest::qWaitFor for a loaded or failed
 * state, and only then checks what is shown. Damaged and missing input goes through the same wait.
 * The audio test needs neither file nor wait, since it drives the controller directly.
 */
#include "Domain/Support/Localization.h"
#include "Features/Preview/ViewModels/AudioPreviewController.h"
#include "Features/Preview/Views/AudioPreviewView.h"
#include "Features/Preview/Views/FilePreviewView.h"
#include "Features/Preview/Views/ImagePreviewView.h"
#include "Features/Preview/Views/PDFPreviewView.h"
#include "Features/Preview/Views/QuickLookThumbnailView.h"
#include "Features/Preview/Views/ScaledPictureView.h"
#include "Features/Preview/Views/TextPreviewView.h"
#include "Features/Preview/Views/VideoPreviewView.h"
#include "Support/TestSupport.h"

#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PreviewViewsTest : public ::testing::Test {
protected:
    void SetUp() override { scratch = TestSupport::makeScratchDir(); }

    QString path(const char* name) const { return scratch->path() + u'/' + QLatin1String(name); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }

    // A new fixture is built for each test and outlives the views in the test body, so the
    // directory is still there while they read from it.
    std::unique_ptr<QTemporaryDir> scratch;
};

} // namespace

TEST_F(PreviewViewsTest, EachKindGetsItsOwnPreview)
{
    TestSupport::writeFile(path("f"), "x");
    struct Case {
        FilePreviewKind kind;
        const char* className;
    };
    // One file serves every row, so the expected class can depend on the kind alone. Both
    // thumbnail kinds share a class.
    const Case cases[] = {
        {FilePreviewKind::image, "ImagePreviewView"},
        {FilePreviewKind::pdf, "PDFPreviewView"},
        {FilePreviewKind::text, "TextPreviewView"},
        {FilePreviewKind::video, "VideoPreviewView"},
        {FilePreviewKind::audio, "AudioPreviewView"},
        {FilePreviewKind::cloudThumbnail, "QuickLookThumbnailView"},
        {FilePreviewKind::documentThumbnail, "QuickLookThumbnailView"},
    };
    for (const Case& c : cases) {
        FilePreviewView view(c.kind, url("f"), 600);
        ASSERT_TRUE(view.child());
        // className() gives the most derived class with a meta-object of its own, so a subclass in
        // the same place would fail here.
        EXPECT_STREQ(view.child()->metaObject()->className(), c.className);
    }
    // The height is no fixed share of the argument: 100 gives 120, while 600 gives 300.
    EXPECT_EQ(FilePreviewView::textHeight(100), 120);
    EXPECT_EQ(FilePreviewView::textHeight(600), 300);
    FilePreviewView text(FilePreviewKind::text, url("f"), 100);
    EXPECT_EQ(text.child()->height(), 120);
}

TEST_F(PreviewViewsTest, ImagesShowUprightPicturesOrTheFilesIcon)
{
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    QImageWriter writer(path("turned.jpg"), "jpeg");
    // The JPEG writer stores the turn as an orientation tag and leaves the pixels at 40 by 20, so
    // the 20 by 40 expected below shows that the tag was applied on reading.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(wide));
    ImagePreviewView image(url("turned.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return image.isLoaded(); }, 10000));
    auto* picture = image.findChild<ScaledPictureView*>();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->image().size(), QSize(20, 40));

    TestSupport::writeFile(path("damaged.jpg"), "\xFF\xD8 not really");
    ImagePreviewView damaged(url("damaged.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return damaged.hasFailed(); }, 10000));
    // A failed load must leave no picture widget behind, not even an empty one.
    EXPECT_FALSE(damaged.findChild<ScaledPictureView*>());
}

TEST_F(PreviewViewsTest, TextShowsAsPlainLinesWithANoteWhenCut)
{
    QByteArray lines;
    // 450 lines are 50 more than the 400 the preview keeps, so the cut is certain.
    for (int line = 0; line < 450; ++line)
        lines += "<b>line</b> " + QByteArray::number(line) + '\n';
    TestSupport::writeFile(path("long.txt"), lines);
    TextPreviewView view(url("long.txt"), 200);
    EXPECT_EQ(view.height(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.preview().has_value(); }, 10000));
    EXPECT_EQ(view.preview()->lines.size(), 400);
    EXPECT_TRUE(view.preview()->isTruncated);
    auto* text = view.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("<b>line</b> 0\n")));
    bool noteShown = false;
    for (auto* label : view.findChildren<QLabel*>())
        noteShown |= label->text() == L10n::text("preview.text.truncated");
    EXPECT_TRUE(noteShown);

    TextPreviewView missing(url("missing.txt"), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.hasFailed(); }, 10000));
}

TEST_F(PreviewViewsTest, PDFsTakeTheFirstPagesShape)
{
    QPdfWriter writer(path("one.pdf"));
    writer.setPageSize(QPageSize(QSizeF(600, 800), QPageSize::Point));
    writer.setPageMargins({});
    {
        // The inner scope ends the painter, which completes the PDF before the view below opens
        // it.
        QPainter painter(&writer);
        painter.drawText(50, 50, QStringLiteral("hello"));
    }
    PDFPreviewView view(url("one.pdf"));
    // The event loop has not run yet, so this is the ratio in use before the page is known, about
    // 0.707.
    EXPECT_NEAR(view.aspectRatio(), 1 / 1.4142, 1e-9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.document(); }, 10000));
    // 600 / 800 = 0.75, which the 0.01 tolerance still tells apart from 0.707.
    EXPECT_NEAR(view.aspectRatio(), 0.75, 0.01);
    EXPECT_EQ(view.document()->pageCount(), 1);

    TestSupport::writeFile(path("broken.pdf"), "%PDF-1.4 broken");
    PDFPreviewView broken(url("broken.pdf"));
    // document() is null both before and after a failed load, so only the signal can show that
    // loading ended. The spy is attached before the event loop runs.
    QSignalSpy finished(&broken, &PDFPreviewView::finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (finished.count()) == (1); }, 10000));
    EXPECT_FALSE(broken.document());
    EXPECT_NEAR(broken.aspectRatio(), 1 / 1.4142, 1e-9);

    // A page without width has no usable ratio.
    EXPECT_EQ(PDFPreviewView::pageRatio(QSizeF(0, 800)), std::nullopt);
}

TEST_F(PreviewViewsTest, ThumbnailsFallBackToTheFilesIcon)
{
    TestSupport::writeFile(path("archive.bin"), QByteArray(64, '\x02'));
    QuickLookThumbnailView view(url("archive.bin"), 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFailed(); }, 10000));
    EXPECT_FALSE(view.isLoaded());
}

TEST_F(PreviewViewsTest, AudioControlsShowTheControllersTimes)
{
    // The factory yields no player, so the times below come from the controller alone.
    auto* controller = new AudioPreviewController([](const QUrl&) { return nullptr; });
    AudioPreviewView view(url("a.wav"), controller);
    EXPECT_EQ(view.elapsedText(), QStringLiteral("0:00"));
    EXPECT_EQ(view.totalText(), QStringLiteral("0:00"));
    // 75 seconds are 1 minute and 15 seconds, and the label must follow without a wait.
    controller->seek(75);
    EXPECT_EQ(view.elapsedText(), QStringLiteral("1:15"));
}
