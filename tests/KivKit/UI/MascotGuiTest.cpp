#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/StatusGlyph.h"
#include "KivKit/UI/Theme.h"
#include "tests/KivKit/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QPainter>

namespace {

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage drawn(KivMood mood, QSize size, std::optional<bool> spark = std::nullopt,
    std::optional<QColor> tint = std::nullopt)
{
    QImage image = canvas(size.width(), size.height());
    QPainter painter(&image);
    Mascot::draw(painter, mood, QRectF(0, 0, size.width(), size.height()), true, spark, tint);
    return image;
}

// Where an art point lands in a square canvas of `side` pixels.
QPointF artPoint(double x, double y, double side, QPointF offset = {})
{
    const double s = side / 100.0;
    return offset + QPointF(s * (1.44 * x - 23), s * (1.44 * y - 27));
}

enum class Expect { accent, ink, lime, clear };

QColor colorOf(Expect e)
{
    switch (e) {
    case Expect::accent:
        return Theme::nsAccent();
    case Expect::ink:
        return Theme::nsInk();
    case Expect::lime:
        return Theme::nsLime();
    case Expect::clear:
        return QColor(0, 0, 0, 0);
    }
    return {};
}

TEST(MascotGuiTest, FacesFollowTheMood)
{
    struct Row {
        const char* name;
        KivMood mood;
        QPointF art;
        Expect expect;
    };
    const Row rows[] = {
        // A point of the body away from any face.
        { "ready body", KivMood::ready, { 32, 50 }, Expect::accent },
        { "error body", KivMood::error, { 32, 50 }, Expect::accent },
        // The right eye: open when ready and capturing, shut or under a brow otherwise.
        { "ready open eye", KivMood::ready, { 58.5, 47 }, Expect::ink },
        { "capturing open eye", KivMood::capturing, { 58.5, 47 }, Expect::ink },
        { "saved closed eye", KivMood::saved, { 58.5, 47 }, Expect::accent },
        { "error no eye", KivMood::error, { 58.5, 47 }, Expect::accent },
        { "saved eye arc", KivMood::saved, { 58, 43.5 }, Expect::ink },
        { "error brow", KivMood::error, { 58, 44 }, Expect::ink },
        // The left eye of the wink is a stroke, the capturing eye a filled oval.
        { "ready squint", KivMood::ready, { 45, 46 }, Expect::ink },
        { "capturing left eye", KivMood::capturing, { 40, 44.5 }, Expect::ink },
        { "saved no left oval", KivMood::saved, { 40, 48.5 }, Expect::accent },
        // Mouths.
        { "capturing round mouth", KivMood::capturing, { 50, 55 }, Expect::ink },
        { "ready no round mouth", KivMood::ready, { 50, 55 }, Expect::accent },
        { "ready smile", KivMood::ready, { 51, 57.5 }, Expect::ink },
        { "saved wide smile", KivMood::saved, { 51, 58 }, Expect::ink },
        { "error frown", KivMood::error, { 51, 53.5 }, Expect::ink },
        // The spark above the body's upper right, and the space left of the body.
        { "spark", KivMood::saved, { 68, 29 }, Expect::lime },
        { "outside", KivMood::ready, { 20, 50 }, Expect::clear },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = drawn(row.mood, { 200, 200 });
        const QPointF p = artPoint(row.art.x(), row.art.y(), 200);
        if (row.expect == Expect::clear)
            EXPECT_TRUE(PixelProbe::isClear(image, p.x(), p.y()))
                << PixelProbe::describe(PixelProbe::at(image, p.x(), p.y())).toStdString();
        else
            EXPECT_TRUE(PixelProbe::is(image, p.x(), p.y(), colorOf(row.expect), 8))
                << PixelProbe::describe(PixelProbe::at(image, p.x(), p.y())).toStdString();
    }
}

TEST(MascotGuiTest, SparkAndTint)
{
    const QPointF spark = artPoint(68, 29, 200);
    EXPECT_TRUE(PixelProbe::is(
        drawn(KivMood::ready, { 200, 200 }, std::nullopt), spark.x(), spark.y(), Theme::nsLime()));
    EXPECT_TRUE(
        PixelProbe::is(drawn(KivMood::ready, { 200, 200 }, true), spark.x(), spark.y(), Theme::nsLime()));
    EXPECT_TRUE(PixelProbe::isClear(drawn(KivMood::ready, { 200, 200 }, false), spark.x(), spark.y()));

    // A tint gives the silhouette alone, whatever the mood and the spark say.
    const QColor tint(Qt::red);
    for (KivMood mood : { KivMood::ready, KivMood::capturing, KivMood::saved, KivMood::error }) {
        SCOPED_TRACE(static_cast<int>(mood));
        const QImage image = drawn(mood, { 200, 200 }, true, tint);
        const QPointF body = artPoint(32, 50, 200);
        const QPointF face = artPoint(58.5, 47, 200);
        const QPointF mouth = artPoint(50, 55, 200);
        EXPECT_TRUE(PixelProbe::is(image, body.x(), body.y(), tint));
        EXPECT_TRUE(PixelProbe::is(image, face.x(), face.y(), tint));
        EXPECT_TRUE(PixelProbe::is(image, mouth.x(), mouth.y(), tint));
        EXPECT_TRUE(PixelProbe::isClear(image, spark.x(), spark.y()));
    }
}

TEST(MascotGuiTest, BoxFollowsTheShorterSideAndIsCentred)
{
    // 200 × 100: a 100-pixel box centred horizontally, 50 pixels in.
    const QImage wide = drawn(KivMood::ready, { 200, 100 });
    const QPointF body = artPoint(32, 50, 100, { 50, 0 });
    EXPECT_TRUE(PixelProbe::is(wide, body.x(), body.y(), Theme::nsAccent()));
    EXPECT_TRUE(PixelProbe::isClear(wide, 10, 50));
    EXPECT_TRUE(PixelProbe::isClear(wide, 190, 50));
    // Same picture as a 100 × 100 drawing, moved by 50.
    const QImage square = drawn(KivMood::ready, { 100, 100 });
    EXPECT_EQ(wide.copy(50, 0, 100, 100), square);
}

TEST(MascotGuiTest, UpsideDownPainterWithFlippedFalseLooksTheSame)
{
    const QImage normal = drawn(KivMood::saved, { 120, 120 });
    QImage turned = canvas(120, 120);
    {
        QPainter painter(&turned);
        painter.translate(0, 120);
        painter.scale(1, -1); // a y-up painter, as an unflipped context is
        Mascot::draw(painter, KivMood::saved, QRectF(0, 0, 120, 120), false);
    }
    int different = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (!PixelProbe::is(turned, x, y, PixelProbe::at(normal, x, y), 24))
                ++different;
        }
    }
    EXPECT_LT(different, 20);
    // The face is up: the eyes are above the mouth in both.
    const QPointF eye = artPoint(58, 43.5, 120);
    EXPECT_TRUE(PixelProbe::is(turned, eye.x(), eye.y(), Theme::nsInk(), 40));
}

TEST(MascotGuiTest, PainterStateIsLeftAsItWas)
{
    QImage image = canvas(50, 50);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::green, 5));
    painter.translate(3, 4);
    Mascot::draw(painter, KivMood::error, QRectF(0, 0, 40, 40));
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.pen().widthF(), 5);
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(3, 4));
}

TEST(MascotGuiTest, ImagesAndView)
{
    const QImage image = Mascot::image(KivMood::capturing, std::nullopt, 64, 2);
    EXPECT_EQ(image.size(), QSize(128, 128));
    EXPECT_EQ(image, drawn(KivMood::capturing, { 128, 128 }).convertToFormat(image.format()));

    const QIcon icon = Mascot::icon(KivMood::ready, false, 32);
    const QImage fromIcon = icon.pixmap(QSize(48, 48)).toImage();
    EXPECT_EQ(fromIcon.size(), QSize(48, 48));
    EXPECT_FALSE(icon.isMask());

    KivMascotView view(KivMood::error, 28);
    EXPECT_EQ(view.size(), QSize(28, 28));
    QImage rendered = canvas(28, 28);
    view.render(&rendered, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPointF body = artPoint(32, 50, 28);
    EXPECT_TRUE(PixelProbe::is(rendered, body.x(), body.y(), Theme::nsAccent(), 12));
}

QImage glyph(bool active, std::optional<int> countdown, bool dark, int side = 240)
{
    QImage image = canvas(side, side);
    QPainter painter(&image);
    StatusGlyph::draw(painter, QRectF(0, 0, side, side), active, countdown, dark);
    return image;
}

TEST(MascotGuiTest, MenuBarGlyph)
{
    struct Row {
        const char* name;
        bool active;
        bool dark;
        QColor frame;
        QColor triangle;
    };
    const Row rows[] = {
        { "idle, light", false, false, Qt::black, Qt::black },
        { "idle, dark", false, true, Qt::black, Qt::black }, // a template: the tint decides, not the glyph
        { "active, dark", true, true, Theme::nsSnow(), Theme::nsAccent() },
        { "active, light", true, false, Theme::nsInk(), Theme::nsAccent() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = glyph(row.active, std::nullopt, row.dark);
        EXPECT_TRUE(PixelProbe::is(image, 30, 60, row.frame))
            << PixelProbe::describe(PixelProbe::at(image, 30, 60)).toStdString(); // left bracket
        EXPECT_TRUE(PixelProbe::is(image, 120, 120, row.triangle))
            << PixelProbe::describe(PixelProbe::at(image, 120, 120)).toStdString();
        EXPECT_TRUE(PixelProbe::isClear(image, 30, 120)); // the gap between brackets
    }
    EXPECT_TRUE(Mascot::menuBarImage(false, std::nullopt, QColor(Qt::black)).isMask());
    EXPECT_FALSE(Mascot::menuBarImage(false, std::nullopt).isMask()) << "a two-tone glyph is no mask";
    EXPECT_FALSE(Mascot::menuBarImage(true, std::nullopt).isMask());
    EXPECT_FALSE(Mascot::menuBarImage(true, 3).isNull());
}

TEST(MascotGuiTest, TheTrayGlyphFollowsTheTrayNotTheAppearance)
{
    // A dark application appearance over a light tray once made the idle glyph white on white.
    const auto render = [](std::optional<QColor> trayColor) {
        QImage image(72, 72, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Mascot::menuBarImage(false, std::nullopt, trayColor).paint(&painter, image.rect());
        return image;
    };
    struct Row {
        const char* name;
        bool darkAppearance;
        std::optional<QColor> trayColor;
        QColor core; // the left bracket's middle
    };
    const Row rows[] = {
        { "tray colour given", true, QColor(200, 30, 30), QColor(200, 30, 30) },
        { "no tray colour, dark app", true, std::nullopt, Theme::nsInk() },
        { "no tray colour, light app", false, std::nullopt, Theme::nsInk() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Appearance::shared().applyDesktopPreference(row.darkAppearance ? 1 : 2);
        const QImage image = render(row.trayColor);
        EXPECT_TRUE(PixelProbe::sameRgb(image, 9, 18, row.core))
            << PixelProbe::describe(PixelProbe::at(image, 9, 18)).toStdString();
        if (!row.trayColor) {
            // A light outline just outside the bracket makes it read on a dark tray too.
            const QColor outline = PixelProbe::at(image, 4, 18);
            EXPECT_GT(outline.alpha(), 100);
            EXPECT_GT(outline.lightness(), 200);
        }
    }
    Appearance::shared().applyDesktopPreference(0);
}

TEST(MascotGuiTest, TheTrayGlyphStaysWholeInASlotThatIsNotSquare)
{
    // Qt's tray window keeps a minimum width of 22 points: on a 2x screen whose tray is 22 pixels
    // high, the slot is 22 x 11 points, and a glyph sized by the width lost its lower half.
    struct Row {
        const char* name;
        QSize slot;
    };
    const Row rows[] = {
        { "square slot", QSize(22, 22) },
        { "2x screen, low tray", QSize(22, 11) },
        { "tall slot", QSize(24, 40) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(row.slot, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            Mascot::menuBarImage(false, std::nullopt, QColor(Qt::black)).paint(&painter, image.rect());
        }
        QRect drawn;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 60)
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        const int side = std::min(row.slot.width(), row.slot.height());
        ASSERT_FALSE(drawn.isEmpty());
        // All four brackets: a square of most of the short side, in the middle of the slot.
        EXPECT_NEAR(drawn.width(), drawn.height(), 1);
        EXPECT_GE(drawn.height(), side * 2 / 3);
        EXPECT_NEAR(drawn.center().x(), image.rect().center().x(), 1);
        EXPECT_NEAR(drawn.center().y(), image.rect().center().y(), 1);
    }
}

TEST(MascotGuiTest, CountdownReplacesTheTriangleCentred)
{
    const QImage triangle = glyph(true, std::nullopt, false);
    const QImage ten = glyph(true, 10, false);
    // The accent pixels inside the frame are the number, centred on (12, 12).
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 40; y < 200; ++y) {
        for (int x = 40; x < 200; ++x) {
            if (PixelProbe::is(ten, x, y, Theme::nsAccent(), 40)) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    ASSERT_GT(count, 200);
    EXPECT_NEAR(sumX / count, 120, 10);
    EXPECT_NEAR(sumY / count, 120, 12);
    // No triangle: its left edge, between the digits' rows, stays empty.
    EXPECT_TRUE(PixelProbe::is(triangle, 95, 75, Theme::nsAccent(), 40));
    EXPECT_FALSE(PixelProbe::is(ten, 95, 75, Theme::nsAccent(), 40));
    // The frame is unchanged.
    EXPECT_TRUE(PixelProbe::is(ten, 30, 60, Theme::nsInk()));
}

} // namespace
