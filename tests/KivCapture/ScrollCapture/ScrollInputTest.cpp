// Wheel clicks for a movement, settled grabs and frame differences, without a screen.
#include "KivCapture/ScrollCapture/ScrollInput.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

// Equal red, green and blue make one pixel stand for the whole image, which the settled-grab test
// relies on when it compares results.
QImage filled(QSize size, int value)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(value, value, value));
    return image;
}

// A copy with each byte changed by exactly `amount` with probability `share` (alpha bytes too).
QImage withBytesChanged(const QImage& image, double share, int amount)
{
    // The deep copy keeps the caller's image unchanged, since the tests compare the result with
    // that same image.
    QImage changed = image.copy();
    // The fixed seed makes repeated runs change the same bytes, so the rows near the limit do not
    // pass or fail by chance.
    std::mt19937 random(5);
    std::bernoulli_distribution pick(share);
    for (int y = 0; y < changed.height(); ++y) {
        uchar* line = changed.scanLine(y);
        for (int i = 0; i < changed.width() * 4; ++i) {
            // Subtracting where the byte is large enough and adding otherwise avoids wrapping
            // round, which would give a different distance. With an amount of 25, a byte of 100
            // becomes 75 and a byte of 10 becomes 35.
            if (pick(random))
                line[i] = static_cast<uchar>(line[i] >= amount ? line[i] - amount : line[i] + amount);
        }
    }
    return changed;
}

} // namespace

TEST(ScrollInputTest, MovementsBecomeWholeClicks)
{
    struct Row {
        const char* name;
        double delta;
        double scale;
        std::optional<double> pixelsPerClick;
        int clicks;
    };
    // The scale turns points into pixels before the division: -540 * 2 / 45 = -24. The sign of the
    // movement is kept, -200 / 60 = -3.33 gives -3, and a movement that is not rounded to nothing
    // gives at least one click, as -30 / 60 does.
    for (const Row row : {
             Row { "unknown click: one to measure it", -540, 2, std::nullopt, -1 },
             Row { "towards the start", 540, 1, std::nullopt, 1 },
             Row { "1080 pixels of 45", -540, 2, 45.0, -24 },
             Row { "part of a click left over", -200, 1, 60.0, -3 },
             Row { "less than a click still moves", -30, 1, 60.0, -1 },
             Row { "under half a point: nothing", 0.4, 1, 60.0, 0 },
             Row { "half a point rounds away from zero", 0.5, 1, 60.0, 1 },
             Row { "-79.5 points", -79.5, 1, 80.0, -1 },
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScrollInput::clicksFor(row.delta, row.scale, row.pixelsPerClick), row.clicks);
    }
}

TEST(ScrollInputTest, FramesDifferOnlyBeyondNoise)
{
    const QImage frame = filled(QSize(400, 300), 100);
    struct Row {
        const char* name;
        QImage other;
        bool differ;
    };
    // The rows enclose two limits: a byte may be off by 24 but not by 25, and the share of bytes
    // beyond that may be 1 % but not 3 %. A null image or another size counts as different before
    // any such tolerance.
    const std::vector<Row> rows {
        { "identical", frame.copy(), false },
        { "another size", filled(QSize(400, 301), 100), true },
        { "no image", QImage(), true },
        { "every byte off by 24", withBytesChanged(frame, 1.0, 24), false },
        { "3 % of bytes off by 25", withBytesChanged(frame, 0.03, 25), true },
        { "1 % of bytes off by 25", withBytesChanged(frame, 0.01, 25), false },
        { "the same pixels in another layout", frame.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScrollInput::framesDiffer(frame, row.other), row.differ);
    }
    EXPECT_TRUE(ScrollInput::sameBytes(frame, frame.copy()));
    // About 48 of the 480,000 bytes change by 1. framesDiffer would put that down to noise, but
    // sameBytes has no tolerance.
    EXPECT_FALSE(ScrollInput::sameBytes(frame, withBytesChanged(frame, 0.0001, 1)));
}

TEST(ScrollInputTest, SettledGrabWaitsUntilTwoGrabsAgree)
{
    const QImage a = filled(QSize(40, 30), 10);
    const QImage b = filled(QSize(40, 30), 20);
    const QImage c = filled(QSize(40, 30), 30);
    const QImage d = filled(QSize(40, 30), 40);
    const QImage e = filled(QSize(40, 30), 50);
    struct Row {
        const char* name;
        std::vector<std::optional<QImage>> grabs;
        std::optional<QImage> result;
        int pauses;
    };
    // There is one pause between two grabs, so four grabs make three pauses. In the row that never
    // rests, the sixth image must not be fetched: the fifth is returned after four pauses.
    const std::vector<Row> rows {
        { "still at once", { a, a }, a, 1 },
        { "comes to rest", { a, b, c, c }, c, 3 },
        { "never at rest: the fifth grab", { a, b, c, d, e, a }, e, 4 },
        { "first grab fails", { std::nullopt }, std::nullopt, 0 },
        { "second grab fails: the first", { a, std::nullopt }, a, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        size_t next = 0;
        QStringList pauses;
        const std::optional<QImage> result = ScrollInput::grabSettled(
            [&]() -> std::optional<QImage> {
                // A list that has run out answers like a failed grab, so one grab too many cannot
                // read past its end.
                return next < row.grabs.size() ? row.grabs[next++] : std::nullopt;
            },
            [&](int milliseconds) { pauses << QString::number(milliseconds); });
        ASSERT_EQ(result.has_value(), row.result.has_value());
        if (result) {
            EXPECT_EQ(result->pixel(0, 0), row.result->pixel(0, 0));
        }
        // Each pause is recorded as text, so this one comparison checks both how many there were
        // and that each lasted 70 milliseconds.
        EXPECT_EQ(pauses, QStringList(row.pauses, QStringLiteral("70")));
    }
}
