#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/SVGPath.h"
#include "KivKit/UI/Theme.h"
#include "tests/KivKit/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

QImage viewForm(const SVGIcon& icon, const QColor& color, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(painter, QRectF(0, 0, side, side), color);
    return image;
}

TEST(SVGIconGuiTest, OverriddenSymbolDrawsTheTableDrawing)
{
    const QColor blue = Theme::nsBlue();
    // "line.diagonal" on grid 24 draws the table's diagonal, never the fallback square.
    const SVGIcon diagonal(
        { SVGPiece::symbolPiece("line.diagonal"), SVGPiece("M0 0H24V24H0Z", true, false) }, 24, 48, 2);
    const QImage image = diagonal.image(blue);
    EXPECT_EQ(image.size(), QSize(48, 48));
    EXPECT_TRUE(PixelProbe::is(image, 24, 24, blue)); // on the line (12, 12)
    EXPECT_TRUE(PixelProbe::isClear(image, 6, 6)); // the square would be here
    EXPECT_TRUE(PixelProbe::isClear(image, 40, 40));

    // On grid 20 the icon keeps its own pieces: the filled square.
    const SVGIcon own(
        { SVGPiece::symbolPiece("line.diagonal"), SVGPiece("M0 0H20V20H0Z", true, false) }, 20, 40, 2);
    const QImage ownImage = own.image(blue);
    EXPECT_TRUE(PixelProbe::is(ownImage, 5, 5, blue));
    EXPECT_TRUE(PixelProbe::is(ownImage, 35, 35, blue));
}

TEST(SVGIconGuiTest, ImageAndViewFormsTreatPiecesDifferently)
{
    const QColor ink = Theme::nsInk();
    // A piece that neither fills nor strokes: the image form strokes it, the view form skips it.
    const SVGIcon neither({ SVGPiece("M2 12H22", false, false) }, 24, 24, 2);
    EXPECT_TRUE(PixelProbe::is(neither.image(ink), 12, 12, ink));
    EXPECT_TRUE(PixelProbe::isClear(viewForm(neither, ink, 24), 12, 12));

    // A filled square, stroked too: filled inside and 1 unit beyond its edge with width 2.
    const SVGIcon both({ SVGPiece("M6 6H18V18H6Z", true, true, 2) }, 24, 24, 1);
    for (const QImage& image : { both.image(ink), viewForm(both, ink, 24) }) {
        EXPECT_TRUE(PixelProbe::is(image, 12, 12, ink));
        EXPECT_TRUE(PixelProbe::is(image, 5.2, 12, ink));
        EXPECT_TRUE(PixelProbe::isClear(image, 3, 12));
    }

    // Stroke width is in grid units: width 4 on a 12-unit grid drawn at 48 is 16 pixels wide.
    const SVGIcon thick({ SVGPiece("M0 6H12") }, 12, 48, 4);
    const QImage thickImage = thick.image(ink);
    EXPECT_TRUE(PixelProbe::is(thickImage, 24, 24 - 7, ink));
    EXPECT_TRUE(PixelProbe::isClear(thickImage, 24, 24 - 9));
}

TEST(SVGIconGuiTest, ViewFormIsCentredInItsFrame)
{
    const QColor ink = Theme::nsInk();
    const SVGIcon dot({ SVGPiece::circle(12, 12, 6, true) }, 24, 12, 1.8);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    dot.paint(painter, QRectF(0, 0, 40, 40), ink);
    painter.end();
    EXPECT_TRUE(PixelProbe::is(image, 20, 20, ink));
    EXPECT_TRUE(PixelProbe::isClear(image, 20, 14.5)); // radius 3 around the centre
    EXPECT_TRUE(PixelProbe::isClear(image, 6, 6));
}

TEST(SVGIconGuiTest, WindingRuleCutsCounterWoundHoles)
{
    // Clockwise square with a counter-clockwise square inside: non-zero winding leaves a hole.
    const SVGIcon frame({ SVGPiece("M2 2H22V22H2Z M8 8V16H16V8Z", true, false) }, 24, 24, 1);
    const QImage image = frame.image(Qt::black);
    EXPECT_TRUE(PixelProbe::is(image, 4, 12, Qt::black));
    EXPECT_TRUE(PixelProbe::isClear(image, 12, 12));
}

TEST(SVGIconGuiTest, MenuImagesAreTemplatesFromTheTable)
{
    const QIcon dashed = SVGIcon::menuImage("rectangle.dashed", 16);
    ASSERT_FALSE(dashed.isNull());
    EXPECT_TRUE(dashed.isMask());
    // A template takes the colour of its surroundings when drawn.
    Appearance::shared().applyDesktopPreference(2);
    const QImage light = dashed.pixmap(QSize(48, 48)).toImage();
    EXPECT_TRUE(PixelProbe::is(light, 5, 14, Qt::black));
    Appearance::shared().applyDesktopPreference(1);
    const QImage dark = dashed.pixmap(QSize(48, 48)).toImage();
    EXPECT_TRUE(PixelProbe::is(dark, 5, 14, Qt::white));
    Appearance::shared().applyDesktopPreference(0);

    EXPECT_TRUE(SVGIcon::menuImage("folder", 16).isNull());
    EXPECT_FALSE(SVGIcon::symbolAvailable("folder"));

    // An icon image redraws at the size asked for.
    const QIcon coloured = SVGIcon::path("M5 19L19 5", 24, 16, 1.8).icon(Theme::nsAccent());
    EXPECT_FALSE(coloured.isMask());
    const QImage big = coloured.pixmap(QSize(96, 96)).toImage();
    EXPECT_EQ(big.size(), QSize(96, 96));
    EXPECT_TRUE(PixelProbe::is(big, 48, 48, Theme::nsAccent()));
}

TEST(SVGIconGuiTest, EveryTableDrawingStaysOnTheGrid)
{
    for (auto it = SVGPath::overrides().cbegin(); it != SVGPath::overrides().cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const SVGIcon icon = SVGIcon::symbol(it.key(), {}, 24);
        const QImage image = icon.image(Qt::black);
        int inked = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                inked += PixelProbe::at(image, x, y).alpha() > 128 ? 1 : 0;
        EXPECT_GT(inked, 12);
        // Nothing reaches the outermost pixel ring but the line caps of the frames.
        for (int i = 0; i < 24; ++i)
            EXPECT_LT(PixelProbe::at(image, i, 0).alpha(), 60);
    }
}

} // namespace
