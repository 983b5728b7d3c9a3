// A render painted in bands of rows side by side must give exactly the pixels of one painter over
// the whole image, whatever cuts the bands make through shadows, text, effects and lenses, and
// however many threads paint them: an export is the same on every machine.
#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/RenderBands.h"

#include "tests/KivEditor/support/PoolThreads.h"
#include "tests/KivEditor/support/RenderFixtures.h"
#include "tests/KivEditor/support/RenderScenes.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

using RenderFixtures::annotation;

// Shapes whose shadows Qt draws thinner than a pixel of the coarse shadow mask, and a lens whose
// connector and scaled content cross the band edges, on non-integer coordinates.
QList<RenderScenes::Scene> crossingScenes()
{
    QList<RenderScenes::Scene> list;
    {
        QList<Annotation> arrows;
        for (int i = 0; i < 4; ++i) {
            Annotation arrow = annotation(AnnotationKind::arrow, {},
                { { 12.3 + 15 * i, 8.7 + 6 * i }, { 150.0 + 20 * i, 132.4 - 9 * i } });
            arrow.curved = true;
            arrow.points.append(QPointF(60.37 + 31 * i, 20.9 + 3.3 * i));
            arrow.width = 1.5 + 0.5 * i;
            arrow.outline = i % 2 == 0;
            arrows.append(arrow);
        }
        list.append({ "long curved arrows", arrows, {} });
    }
    {
        QImage picture(61, 43, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y,
                    qRgba((x * 7 + y * 3) % 256, (x * x + y * 5) % 256, (y * 11) % 256, 200 + (x + y) % 56));
        }
        const QUuid id = QUuid::fromString(QStringLiteral("{12345678-0000-0000-0000-000000000002}"));
        Annotation pasted = annotation(AnnotationKind::image, QRectF(20.3, 15.7, 101.9, 75.1));
        pasted.imageID = id;
        pasted.opacity = 0.9;
        Annotation lens
            = annotation(AnnotationKind::magnifier, QRectF(40.2, 30.7, 22.5, 22.5), { { 170.4, 95.1 } });
        lens.param = 2.5;
        lens.width = 2;
        RenderOptions options;
        options.images.insert(id, picture);
        list.append({ "lens over a pasted image", { pasted, lens }, options });
    }
    return list;
}

// Every scene at `scale` times its size (a shot of a high-density display).
QList<RenderScenes::Scene> scenesAt(double scale)
{
    QList<RenderScenes::Scene> list = RenderScenes::all() + crossingScenes();
    for (RenderScenes::Scene& scene : list) {
        for (Annotation& a : scene.annotations) {
            if (scale != 1)
                a.scaled(scale, scale, scale);
        }
        scene.options.pointScale *= scale;
        for (QImage& image : scene.options.images)
            image = image.scaled(image.size() * scale);
    }
    return list;
}

TEST(RenderBands, EveryBandCountGivesTheOneBandPixels)
{
    for (const double scale : { 1.0, 2.0 }) {
        // Odd heights, so that bands are of unequal rows and their edges fall at odd places.
        for (const int height : { 140, 141 }) {
            const QImage base = RenderFixtures::screen(int(240 * scale), int(height * scale));
            for (const RenderScenes::Scene& scene : scenesAt(scale)) {
                SCOPED_TRACE(std::string(scene.name) + " at height " + std::to_string(base.height()));
                RenderOptions options = scene.options;
                options.bands = 1;
                const QImage whole = AnnotationRenderer::renderImage(base, scene.annotations, options);
                // 2, 3, 7, 8 and 16 bands cut through the middle of the scenes' shapes; one band
                // per row cuts every shadow and glyph.
                for (const int bands : { 2, 3, 7, 8, 16, base.height() }) {
                    SCOPED_TRACE(bands);
                    options.bands = bands;
                    const QImage banded = AnnotationRenderer::renderImage(base, scene.annotations, options);
                    EXPECT_EQ(RenderFixtures::firstDifference(whole, banded), "");
                }
            }
        }
    }
}

// Copies of a scene side by side, each a little lower than the last, so that the bands of any
// thread count cut each part of the scene somewhere.
RenderScenes::Scene staggered(const RenderScenes::Scene& scene, double scale, int copies)
{
    RenderScenes::Scene out { scene.name, {}, scene.options };
    for (int i = 0; i < copies; ++i) {
        for (Annotation a : scene.annotations) {
            a.id = QUuid::createUuid();
            a.move(270 * scale * i, (25 + 130 * i) * scale / (scale == 1 ? 1 : 2));
            out.annotations.append(a);
        }
    }
    return out;
}

TEST(RenderBands, EveryThreadCountGivesTheSamePixels)
{
    // A shot large enough to be painted in bands.
    const QImage base = RenderFixtures::screen(1600, 900);
    for (const double scale : { 1.0, 2.0 }) {
        QList<RenderScenes::Scene> scenes;
        for (const RenderScenes::Scene& scene : scenesAt(scale))
            scenes.append(staggered(scene, scale, scale == 1 ? 6 : 3));
        std::vector<QImage> single;
        {
            PoolThreads threads(1);
            for (const RenderScenes::Scene& scene : scenes)
                single.push_back(AnnotationRenderer::renderImage(base, scene.annotations, scene.options));
        }
        for (const int count : { 2, 3, 8, 16 }) {
            PoolThreads threads(count);
            for (qsizetype i = 0; i < scenes.size(); ++i) {
                SCOPED_TRACE(std::string(scenes[i].name) + " at scale " + std::to_string(int(scale)) + " on "
                    + std::to_string(count) + " threads");
                const QImage rendered
                    = AnnotationRenderer::renderImage(base, scenes[i].annotations, scenes[i].options);
                EXPECT_EQ(RenderFixtures::firstDifference(single[size_t(i)], rendered), "");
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
    // A small image is one band; a screen is cut into bands of about the same rows on any
    // machine, whatever threads the pool has.
    EXPECT_EQ(RenderBands::count(QSize(640, 400)), 1);
    const int screen = RenderBands::count(QSize(3840, 2160));
    EXPECT_GT(screen, 1);
    EXPECT_NEAR(2160.0 / screen, RenderBands::rows, RenderBands::rows / 2.0);
    for (const int threads : { 1, 3, 16 }) {
        PoolThreads pool(threads);
        EXPECT_EQ(RenderBands::count(QSize(3840, 2160)), screen);
    }
}

} // namespace
