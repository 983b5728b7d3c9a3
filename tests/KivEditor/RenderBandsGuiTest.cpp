// A render painted in bands of rows side by side must give exactly the pixels of one painter over
// the whole image, whatever cuts the bands make through shadows, text, effects and lenses.
#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/RenderBands.h"

#include "tests/KivEditor/support/RenderFixtures.h"
#include "tests/KivEditor/support/RenderScenes.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderBands, EveryBandCountGivesTheOneBandPixels)
{
    // Odd heights, so that bands are of unequal rows and their edges fall at odd places.
    for (const int height : { 140, 141 }) {
        const QImage base = RenderFixtures::screen(240, height);
        for (const RenderScenes::Scene& scene : RenderScenes::all()) {
            SCOPED_TRACE(std::string(scene.name) + " at height " + std::to_string(height));
            RenderOptions options = scene.options;
            options.bands = 1;
            const QImage whole = AnnotationRenderer::renderImage(base, scene.annotations, options);
            // 3 and 7 bands cut through the middle of the scenes' shapes; one band per row cuts
            // every shadow and glyph.
            for (const int bands : { 3, 7, height }) {
                SCOPED_TRACE(bands);
                options.bands = bands;
                const QImage banded = AnnotationRenderer::renderImage(base, scene.annotations, options);
                EXPECT_EQ(RenderFixtures::firstDifference(whole, banded), "");
            }
        }
    }
}

TEST(RenderBands, BandsCoverEveryRowOnce)
{
    struct Row {
        const char* name;
        QSize size;
        int count;
    };
    const Row rows[] = {
        { "even", QSize(10, 100), 4 },
        { "odd rows", QSize(10, 101), 7 },
        { "one row each", QSize(3, 5), 5 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int next = 0;
        for (int i = 0; i < row.count; ++i) {
            const QRect band = RenderBands::band(row.size, row.count, i);
            EXPECT_EQ(band.top(), next);
            EXPECT_GT(band.height(), 0);
            EXPECT_EQ(band.width(), row.size.width());
            next = band.bottom() + 1;
        }
        EXPECT_EQ(next, row.size.height());
    }
    // A small image is one band; a screen is cut into several, none thinner than the minimum.
    EXPECT_EQ(RenderBands::count(QSize(640, 400)), 1);
    const int screen = RenderBands::count(QSize(3840, 2160));
    EXPECT_LE(screen * RenderBands::minimumRows, 2160);
}

} // namespace
