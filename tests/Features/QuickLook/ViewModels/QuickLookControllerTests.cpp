/*
 * Checks how the shared QuickLookController decides between opening, switching and closing a
 * panel. Each test toggles lists of made-up paths, and the recording panel shows what reached it.
 * The controller outlives the tests, so the fixture attaches its own panel before each one and
 * detaches it afterwards.
 */
#include "Features/QuickLook/ViewModels/QuickLookController.h"
#include "Features/QuickLook/ViewModels/RecordingQuickLookPanel.h"

#include <gtest/gtest.h>

namespace {

QList<QUrl> files(std::initializer_list<const char*> paths)
{
    QList<QUrl> urls;
    for (const char* path : paths)
        urls.append(QUrl::fromLocalFile(QString::fromLatin1(path)));
    return urls;
}

class QuickLookControllerTest : public ::testing::Test {
protected:
    void SetUp() override { QuickLookController::shared().setPanel(&panel); }
    // The panel dies with the fixture, so the shared controller must let go of its pointer first.
    void TearDown() override { QuickLookController::shared().setPanel(nullptr); }

    QuickLookController& controller() { return QuickLookController::shared(); }

    RecordingQuickLookPanel panel;
};

TEST_F(QuickLookControllerTest, theSameListAndIndexCloseWhatTheyOpened)
{
    controller().toggle(files({"/d/a", "/d/b"}), 1);
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.index, 1);

    // Compared by standardised paths.
    controller().toggle(files({"/d/./a", "/d/x/../b"}), 1);
    EXPECT_FALSE(panel.visible);
    // Closing must not count as another presentation.
    EXPECT_EQ(panel.presentations, 1);
}

TEST_F(QuickLookControllerTest, anotherListOrIndexSwitchesThePanel)
{
    controller().toggle(files({"/d/a", "/d/b"}), 0);
    controller().toggle(files({"/d/a", "/d/b"}), 1);
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.index, 1);
    controller().toggle(files({"/d/c"}), 0);
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.urls, files({"/d/c"}));
}

TEST_F(QuickLookControllerTest, aPanelServingAnotherSourceIsTakenOver)
{
    controller().toggle(files({"/d/a"}), 0);
    int otherSource = 0;
    // Same list and index, but another source: comparing only those two would make the next toggle
    // close the panel.
    panel.present(files({"/d/a"}), 0, &otherSource);
    controller().toggle(files({"/d/a"}), 0);
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.source(), &controller());
}

TEST_F(QuickLookControllerTest, indexesAreClampedAndEmptyListsIgnored)
{
    controller().toggle({}, 0);
    EXPECT_EQ(panel.presentations, 0);
    controller().toggle(files({"/d/a", "/d/b"}), -3);
    EXPECT_EQ(panel.index, 0);
    // 9 becomes 1, the last index. The panel shows index 0 at this point, so the call switches it
    // instead of closing it.
    controller().toggle(files({"/d/a", "/d/b"}), 9);
    EXPECT_EQ(panel.index, 1);
}

TEST_F(QuickLookControllerTest, withoutAPanelNothingHappens)
{
    controller().setPanel(nullptr);
    controller().toggle(files({"/d/a"}), 0);
    EXPECT_EQ(panel.presentations, 0);
}

} // namespace
