#include "Common/UI/ToolbarImageBackgroundView.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using View = ToolbarImageBackgroundView;

void expectRect(const QRectF& actual, const QRectF& expected, const char* name)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << name;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << name;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << name;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << name;
}

TEST(ToolbarImageBackgroundViewTest, LayoutGeometry)
{
    struct Row {
        const char* name;
        QRectF actual;
        QRectF expected;
    };
    const QList<Row> rows{
        // selfFit, in the picture's unit square with the origin at its lower-left corner.
        {"2:1 in 4:1, v 0: top half", View::selfFitContentsRect({200, 100}, {400, 100}, 0), {0, 0.5, 1, 0.5}},
        {"2:1 in 4:1, v 1: bottom half", View::selfFitContentsRect({200, 100}, {400, 100}, 1), {0, 0, 1, 0.5}},
        {"2:1 in 4:1, v -0.3 as 0", View::selfFitContentsRect({200, 100}, {400, 100}, -0.3), {0, 0.5, 1, 0.5}},
        {"2:1 in 4:1, v 1.7 as 1", View::selfFitContentsRect({200, 100}, {400, 100}, 1.7), {0, 0, 1, 0.5}},
        {"4:1 in 2:1: middle half", View::selfFitContentsRect({400, 100}, {200, 100}, 0), {0.25, 0, 0.5, 1}},
        {"equal aspect: whole", View::selfFitContentsRect({100, 100}, {30, 30}, 0.2), {0, 0, 1, 1}},
        {"empty layer", View::selfFitContentsRect({100, 100}, {0, 30}, 0.5), {}},
        // windowExtend, in the window's coordinates.
        {"window, v 0", View::windowExtendFrame({200, 100}, {1000, 800}, 0), {0, 0, 1000, 500}},
        {"window, v 1", View::windowExtendFrame({200, 100}, {1000, 800}, 1), {0, 300, 1000, 500}},
        {"window, v 1.7", View::windowExtendFrame({200, 100}, {1000, 800}, 1.7), {0, 300, 1000, 500}},
        {"window, no picture", View::windowExtendFrame({0, 0}, {1000, 800}, 0.5), {}},
        // sidebarHeightFit, in the view's coordinates.
        {"wide, h 0", View::sidebarHeightFitFrame({400, 100}, {200, 400}, 0), {0, 0, 1600, 400}},
        {"wide, h 1", View::sidebarHeightFitFrame({400, 100}, {200, 400}, 1), {-1400, 0, 1600, 400}},
        {"narrow, h 1", View::sidebarHeightFitFrame({100, 400}, {200, 400}, 1), {100, 0, 100, 400}},
        {"narrow, h -0.3", View::sidebarHeightFitFrame({100, 400}, {200, 400}, -0.3), {0, 0, 100, 400}},
    };
    for (const Row& row : rows)
        expectRect(row.actual, row.expected, row.name);
}

TEST(ToolbarImageBackgroundViewTest, WindowWidePictureFollowsTheWindowAndLetsClicksThrough)
{
    QWidget window;
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget(&window);
    host->setFixedWidth(200);
    layout->addWidget(host, 0, Qt::AlignLeft);
    auto* view = new View(host);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    view->setImage(image);
    view->setLayoutMode(View::LayoutMode::windowExtend);
    view->setVPosition(1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(view->geometry(), host->rect());
    expectRect(view->imageFrame(), {0, 600 - 400, 800, 400}, "before resize");

    window.resize(1000, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->height() == 900; }, 10000));
    EXPECT_EQ(view->geometry(), host->rect());
    expectRect(view->imageFrame(), {0, 900 - 500, 1000, 500}, "after resize");

    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NE(window.childAt(QPoint(20, 20)), view);
}

} // namespace
