#include "Common/UI/FolderTagTint.h"
#include "Common/UI/TagDotsView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage draw(const QList<int>& indices)
{
    QImage image(80, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TagDotsView::paint(painter, 0, 10, indices, 10, QPalette());
    return image;
}

} // namespace

TEST(TagDotsView, DotsOverlapAndColourByIndex)
{
    const QImage twoDots = draw({2, 6});
    // Centres 6 points apart: green at x 5, red at x 11.
    EXPECT_EQ(QColor(twoDots.pixel(3, 10)).rgb(), FolderTagTint::color(2)->rgb());
    EXPECT_EQ(QColor(twoDots.pixel(12, 10)).rgb(), FolderTagTint::color(6)->rgb());
    EXPECT_EQ(QColor(draw({9}).pixel(5, 10)).rgb(), FolderTagTint::color(1)->rgb());
    EXPECT_EQ(QColor(draw({}).pixel(5, 10)).rgb(), QColor(Qt::white).rgb());

    const QFont font;
    EXPECT_DOUBLE_EQ(TagDotsView::width({4, 4}, 10, font), 16);
    EXPECT_GT(TagDotsView::width({1, 2, 3, 4, 5}, 10, font),
              TagDotsView::width({1, 2, 3, 4}, 10, font));
}
