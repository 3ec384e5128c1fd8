/*
 * Drives the real panel window with key presses and checks which item and which preview it shows.
 * The fixture writes three files and lists them in a fixed order; tests present that list, wait
 * through the shownPreview() and shownText() helpers until the item is read, and then step or
 * close. Both helpers run the event loop, so the window's state can change during the call.
 */
#include "Features/Preview/Views/FilePreviewView.h"
#include "Features/Preview/Views/ImagePreviewView.h"
#include "Features/Preview/Views/TextPreviewView.h"
#include "Features/QuickLook/Views/QuickLookItemView.h"
#include "Features/QuickLook/Views/QuickLookPanelWindow.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class QuickLookPanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without
        // its picture.
        ASSERT_TRUE(image.save(path("picture.png")));
        TestSupport::writeFile(path("notes.txt"), "<b>plain</b> text");
        TestSupport::writeFile(path("data.bin"), QByteArray(10, '\x01'));
        // The tests count on these positions: 0 is the picture, 1 the text and 2 the binary file.
        urls = {QUrl::fromLocalFile(path("picture.png")), QUrl::fromLocalFile(path("notes.txt")),
                QUrl::fromLocalFile(path("data.bin"))};
    }

    QString path(const char* name) const
    {
        return scratch->path() + u'/' + QString::fromLatin1(name);
    }
    // The preview of the item on show once it was read; null for an item shown by its icon.
    QWidget* shownPreview()
    {
        // ASSERT_TRUE returns without a value and so cannot be used in this helper. The check is
        // non-fatal, and the null tests below cover a wait that timed out.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window.itemView() && window.itemView()->item().has_value(); }, 20000));
        FilePreviewView* preview = window.itemView() ? window.itemView()->preview() : nullptr;
        return preview ? preview->child() : nullptr;
    }
    // The text view of the text preview on show, once its lines arrived.
    QPlainTextEdit* shownText()
    {
        auto* text = qobject_cast<TextPreviewView*>(shownPreview());
        EXPECT_TRUE(text);
        if (!text || !QTest::qWaitFor([&] { return text->preview().has_value(); }, 20000))
            return nullptr;
        return text->findChild<QPlainTextEdit*>();
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QList<QUrl> urls;
    QuickLookPanelWindow window;
    // Only the address matters: it identifies who asked for the panel.
    int source = 0;
};

TEST_F(QuickLookPanelWindowTest, showsEachKindAndStepsThroughTheList)
{
    window.present(urls, 0, &source);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.source(), &source);
    auto* image = qobject_cast<ImagePreviewView*>(shownPreview());
    ASSERT_TRUE(image);
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->isLoaded(); }, 20000));

    QTest::keyClick(&window, Qt::Key_Right);
    QPlainTextEdit* text = shownText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("<b>plain</b> text"));

    // The first press goes from 1 to 2, the last item; the second must stay there and not wrap to
    // 0.
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_EQ(window.currentIndex(), 2);
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(window.currentIndex(), 1);

    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(window.isVisible());
}

} // namespace

TEST_F(QuickLookPanelWindowTest, ClosesFromTheKeyboardWhereverTheFocusIsAndFromItsToolbar)
{
    // Space and Escape close it even while the text view, which takes the focus, is shown; the
    // arrows step from there too.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        // Presented anew in each round, because the key of the round before hid the window.
        window.present(urls, 1, &source);
        QPlainTextEdit* text = shownText();
        ASSERT_TRUE(text);
        // Sent to the text view and not to the window, so the key has to work although another
        // widget receives it first.
        QTest::keyClick(text, key);
        EXPECT_FALSE(window.isVisible()) << key;
    }
    window.present(urls, 1, &source);
    QPlainTextEdit* text = shownText();
    ASSERT_TRUE(text);
    // From the text at 1 to the binary file at 2, again with the key sent to the text view.
    QTest::keyClick(text, Qt::Key_Right);
    EXPECT_EQ(window.currentIndex(), 2);
    window.closeAction()->trigger();
    EXPECT_FALSE(window.isVisible());
}
