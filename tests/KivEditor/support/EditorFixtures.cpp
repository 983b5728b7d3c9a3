/*
 * Builds the images, shots, documents and random annotations that editor tests start from, and
 * compares geometry with a small tolerance. A document is made from a shot, and a shot from an
 * image of one colour. Random annotations draw from the caller's generator, so the same seed and
 * the same order of calls repeat them on one build.
 */
#include "tests/KivEditor/support/EditorFixtures.h"

#include <QColorSpace>

#include <QTimeZone>
#include <gtest/gtest.h>

namespace EditorFixtures {

QImage solidImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

ShotPtr makeShot(int width, int height, double scale, bool hasAlpha)
{
    // The time is fixed and in UTC, so nothing made from the shot depends on when or in which time
    // zone the test runs.
    return std::make_shared<Shot>(solidImage(width, height), scale,
        QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0), Qt::UTC), ShotContext {}, std::nullopt, std::nullopt,
        hasAlpha);
}

EditorDocumentPtr makeDocument(int width, int height, double scale, KitClock* clock)
{
    // A null clock selects the system clock.
    return EditorDocument::create(
        makeShot(width, height, scale), {}, {}, clock ? *clock : KitClock::system());
}

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

void expectPoint(const QPointF& actual, const QPointF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

Annotation randomAnnotation(std::mt19937& random, AnnotationKind kind, QSizeF area)
{
    std::uniform_real_distribution<double> x(0, area.width()), y(0, area.height()), unit(0, 1);
    Annotation a(kind);
    // Kinds not listed here get no points and are placed by their rectangle alone.
    const int pointCount = kind == AnnotationKind::pen || kind == AnnotationKind::highlighter
        ? 6
        : (kind == AnnotationKind::arrow
                ? 3
                : (kind == AnnotationKind::line || kind == AnnotationKind::measure
                        ? 2
                        : (kind == AnnotationKind::text || kind == AnnotationKind::magnifier ? 1 : 0)));
    for (int i = 0; i < pointCount; ++i)
        a.points.append(QPointF(x(random), y(random)));
    // The size is at least 1, so the rectangle is never empty, but it may stick out of the area:
    // with a width of 100, x = 99 and a width of 20 end at 119.
    a.rect = QRectF(x(random), y(random), 1 + x(random) / 4, 1 + y(random) / 4);
    a.color = RGBA(unit(random), unit(random), unit(random), unit(random));
    a.width = 1 + 20 * unit(random);
    // Gives 0, 1 or 2; a stroke kind with a larger value would never be drawn.
    a.stroke = static_cast<StrokeKind>(random() % 3);
    a.fill = unit(random);
    a.shadow = random() % 2;
    a.corner = 10 * unit(random);
    a.fontSize = 10 + 40 * unit(random);
    a.number = 1 + static_cast<int>(random() % 20);
    a.param = unit(random) * 4;
    a.opacity = unit(random);
    // The short circuit draws a number only for arrows, so the kind also affects which values the
    // fields after it get.
    a.curved = kind == AnnotationKind::arrow && random() % 2;
    // In about two of three cases the outline keeps the value the constructor gave it.
    if (random() % 3 == 0)
        a.outline = random() % 2 == 0;
    // The first two look the same but differ in code points: the second writes its accents as
    // combining marks. The others bring line breaks, an empty text, and quotes, a backslash and a
    // tab, which JSON must escape. The modulus below has to match the number of entries.
    static const QString texts[] = { QStringLiteral("Chú thích"), QStringLiteral("Chu\u0301 thi\u0301ch"),
        QStringLiteral("line one\nline two\n"), QString(), QStringLiteral("\"quoted\" \\ tab\t") };
    a.text = texts[random() % 5];
    return a;
}

} // namespace EditorFixtures
