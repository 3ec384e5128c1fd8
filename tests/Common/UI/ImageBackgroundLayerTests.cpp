#include "Common/UI/ImageBackgroundLayer.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageBackgroundLayer, SelfFitCropsToTheBandsAspect)
{
    struct Case {
        QSizeF image;
        QSizeF band;
        double v;
        QRectF source;
    };
    const QList<Case> cases{
        // Taller than the band: full width, the strip chosen by v (top, middle, bottom, clamped).
        {{100, 100}, {400, 100}, 0, {0, 0, 100, 25}},
        {{100, 100}, {400, 100}, 0.5, {0, 37.5, 100, 25}},
        {{100, 100}, {400, 100}, 1, {0, 75, 100, 25}},
        {{100, 100}, {400, 100}, 7, {0, 75, 100, 25}},
        {{100, 100}, {400, 100}, -1, {0, 0, 100, 25}},
        // Wider than the band: full height, centred whatever v says.
        {{400, 100}, {100, 100}, 0, {150, 0, 100, 100}},
        {{200, 100}, {200, 100}, 0.3, {0, 0, 200, 100}},
        {{0, 100}, {200, 100}, 0.5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageBackgroundLayer::selfFitSource(c.image, c.band, c.v), c.source)
            << c.image.width() << "x" << c.image.height() << " v " << c.v;
}

} // namespace
