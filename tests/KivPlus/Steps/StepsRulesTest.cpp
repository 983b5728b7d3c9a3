// Which remembered click belongs to a captured step, where it lands in the image, and the caption a
// step starts with.
#include "KivPlus/Steps/StepsRules.h"

#include <gtest/gtest.h>

#include <cmath>

// The rectangle includes its left and top edges but not its right and bottom ones: x runs from 100
// to just under 300, y from 50 to just under 150. An age that is not a number compares false with
// everything, so a rule that only rejected ages of 30 or more would let it through.
TEST(StepsRules, ClickFitsOnlyYoungClicksInsideTheRectangle)
{
    const QRectF source(100, 50, 200, 100); // right edge 300, bottom edge 150
    struct Row {
        const char* name;
        QPointF point;
        double age;
        bool fits;
    } rows[] = {
        { "inside and fresh", { 150, 80 }, 1.0, true },
        { "29.9 s old is still used", { 150, 80 }, 29.9, true },
        { "30.0 s old is too old", { 150, 80 }, 30.0, false },
        { "top-left corner is inside", { 100, 50 }, 0, true },
        { "right edge is outside", { 300, 80 }, 0, false },
        { "bottom edge is outside", { 150, 150 }, 0, false },
        { "just inside the right edge", { 299.9, 149.9 }, 0, true },
        { "left of the rectangle", { 99.9, 80 }, 0, false },
        { "an age that is not a number", { 150, 80 }, std::nan(""), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StepsRules::clickFits(source, row.point, row.age), row.fits);
    }
}

// The general rule is scale × (point − source origin): (110 − 10, 70 − 20) × 2 gives (200, 100).
// With alpha, the extra pixels around the window are added as margins. 1000 − 800 leaves 200
// across, 100 a side, while the top gets 56 of the extra 160, less than half. Results are held
// between 0 and the image size, the size itself included, so (400, 300) is allowed.
TEST(StepsRules, ClickMapsIntoImagePixels)
{
    struct Row {
        const char* name;
        QSize image;
        double scale;
        bool hasAlpha;
        QRectF source;
        QPointF point;
        QPointF expected;
    } rows[] = {
        // 2x window with shadow: image 200 px wider and 160 px taller than the window itself.
        { "window corner with shadow margins", { 2 * 400 + 200, 2 * 300 + 160 }, 2, true,
            { 500, 200, 400, 300 }, { 500, 200 }, { 100, 56 } },
        { "area capture at 2x", { 800, 600 }, 2, false, { 10, 20, 400, 300 }, { 110, 70 }, { 200, 100 } },
        { "no shadow: margins ignored", { 1000, 760 }, 2, false, { 500, 200, 400, 300 }, { 500, 200 },
            { 0, 0 } },
        { "beyond the image is clamped", { 400, 300 }, 1, false, { 0, 0, 400, 300 }, { 900, 700 },
            { 400, 300 } },
        { "before the image is clamped to 0", { 400, 300 }, 1, false, { 100, 100, 400, 300 }, { 50, 20 },
            { 0, 0 } },
        { "image narrower than the window: no negative margin", { 300, 200 }, 1, true, { 0, 0, 400, 300 },
            { 10, 10 }, { 10, 10 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The pixels are left unset because the expected points follow from the size, the scale
        // and the alpha flag alone.
        QImage image(row.image, QImage::Format_ARGB32_Premultiplied);
        const Shot shot(
            image, row.scale, QDateTime::currentDateTime(), {}, row.source, std::nullopt, row.hasAlpha);
        const QPointF got = StepsRules::clickInImage(shot, row.source, row.point);
        EXPECT_DOUBLE_EQ(got.x(), row.expected.x());
        EXPECT_DOUBLE_EQ(got.y(), row.expected.y());
    }
}

// A missing name and an empty one count the same, and the separator appears only when both parts
// have text. With neither, the caption is empty, which leaves the heading to its numbered
// fallback.
TEST(StepsRules, CaptionJoinsAppAndWindowWhenPresent)
{
    struct Row {
        const char* name;
        std::optional<QString> app;
        std::optional<QString> title;
        QString caption;
    } rows[] = {
        { "both", QStringLiteral("Firefox"), QStringLiteral("Downloads"),
            QStringLiteral("Firefox \u203A Downloads") },
        { "empty title", QStringLiteral("Safari"), QString(), QStringLiteral("Safari") },
        { "title only", std::nullopt, QStringLiteral("Downloads"), QStringLiteral("Downloads") },
        { "neither", std::nullopt, std::nullopt, QString() },
        { "both empty", QString(), QString(), QString() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShotContext context;
        context.appName = row.app;
        context.windowTitle = row.title;
        EXPECT_EQ(StepsRules::caption(context), row.caption);
    }
}
