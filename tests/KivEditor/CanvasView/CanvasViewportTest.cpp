// Zoom, fit, pan and redraw arithmetic of the canvas, without a window.
#include "KivEditor/CanvasView/CanvasViewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds viewports from plain numbers and checks the arithmetic on them, with no widget involved.
// Each test sets the image size, view bounds, shot scale and backing scale, then calls fitRect,
// setZoom, clampOffset or dirtyRect and reads back the zoom, the offset or a mapped rectangle.
// Zoom and offset together place the image in the view, so the tests often fit first and then
// change one of them.
CanvasViewport makeViewport(QSizeF image, QSizeF bounds, double scale = 1, double backing = 1)
{
    CanvasViewport v;
    v.imageSize = image;
    v.bounds = bounds;
    v.scale = scale;
    v.backingScale = backing;
    return v;
}

} // namespace

TEST(CanvasViewport, FitsWithMarginsNeverEnlarging)
{
    struct Row {
        const char* name;
        QSizeF image;
        QSizeF bounds;
        double scale;
        double zoom;
    };
    // The margins take 96 points off each side of the view, and the tighter side decides: 204 /
    // 400 = 0.51 wins over 204 / 300 = 0.68. In the third row 800 pixels at scale 2 are 400
    // points, so the zoom is again 0.51.
    const Row rows[] = {
        { "small image stays at 1", { 400, 300 }, { 800, 600 }, 1, 1 },
        { "square view", { 400, 300 }, { 300, 300 }, 1, (300 - 96) / 400.0 },
        { "2x shot counts points", { 800, 600 }, { 300, 300 }, 2, (300 - 96) / 400.0 },
        { "view under the margins falls to the minimum", { 400, 300 }, { 50, 50 }, 1, 0.05 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CanvasViewport v = makeViewport(row.image, row.bounds, row.scale);
        ASSERT_TRUE(v.fitRect(QRectF(QPointF(), row.image), std::nullopt, 1));
        EXPECT_NEAR(v.zoom, row.zoom, 1e-9);
        const QPointF centre = v.imageRectInView().center();
        // Half a point of slack, because the offset is rounded to whole device pixels and may
        // leave the exact centre.
        EXPECT_NEAR(centre.x(), row.bounds.width() / 2, 0.5);
        EXPECT_NEAR(centre.y(), row.bounds.height() / 2, 0.5);
    }
    // A view only 10 points wide is refused, and the zoom set beforehand must survive the refusal.
    CanvasViewport tiny = makeViewport({ 400, 300 }, { 10, 300 });
    tiny.zoom = 3;
    EXPECT_FALSE(tiny.fitRect(QRectF(0, 0, 400, 300), std::nullopt, 1));
    EXPECT_EQ(tiny.zoom, 3);
}

TEST(CanvasViewport, ZoomClampsAndKeepsTheAnchoredPixel)
{
    CanvasViewport v = makeViewport({ 2000, 1500 }, { 800, 600 });
    v.fitRect(QRectF(0, 0, 2000, 1500), std::nullopt, 1);
    const QPointF anchor(300, 200);
    // Taken before the zoom changes, since setZoom alters the mapping that viewToImage uses.
    const QPointF under = v.viewToImage(anchor);
    v.setZoom(anchor, 40);
    EXPECT_EQ(v.zoom, 16);
    EXPECT_NEAR(v.imageToView(under).x(), anchor.x(), 0.5);
    EXPECT_NEAR(v.imageToView(under).y(), anchor.y(), 0.5);
    v.setZoom(anchor, 0.01);
    EXPECT_EQ(v.zoom, 0.05);
    // Comparisons with NaN are false, so a plain range check could let it through and spoil every
    // later mapping.
    v.setZoom(anchor, std::nan(""));
    EXPECT_TRUE(std::isfinite(v.zoom));
}

TEST(CanvasViewport, ClampKeepsSixtyPointsInSight)
{
    CanvasViewport v = makeViewport({ 1000, 1000 }, { 800, 600 });
    for (const QPointF offset : { QPointF(5000, 5000), QPointF(-5000, -5000) }) {
        SCOPED_TRACE(offset.x());
        v.offset = offset;
        v.clampOffset();
        // With the image 1000 points wide and the view 800, an offset of 5000 has to come back to
        // 740 or less.
        const QRectF shown = v.imageRectInView().intersected(QRectF(QPointF(), v.bounds));
        EXPECT_GE(shown.width(), 60);
        EXPECT_GE(shown.height(), 60);
    }
}

TEST(CanvasViewport, OffsetsLieOnDevicePixels)
{
    CanvasViewport v = makeViewport({ 333, 211 }, { 777, 555 }, 1, 2);
    v.fitRect(QRectF(0, 0, 333, 211), std::nullopt, 1);
    v.setZoom(QPointF(123.3, 77.7), 1.37);
    for (const double c : { v.offset.x(), v.offset.y() })
        EXPECT_DOUBLE_EQ(c * 2, std::round(c * 2));
    v.backingScale = 0; // no screen: taken as 2
    v.offset = QPointF(10.3, -4.26);
    v.alignOffsetToPixels();
    // In half-point steps 10.3 is 20.6, rounded to 21, and -4.26 is -8.52, rounded to -9.
    EXPECT_EQ(v.offset, QPointF(10.5, -4.5));
}

TEST(CanvasViewport, DirtyRectGrowsWithZoomAndStaysInTheView)
{
    CanvasViewport v = makeViewport({ 1000, 1000 }, { 800, 600 });
    v.offset = QPointF(0, 0);
    // The margin around an image rectangle is 64 points here: 200 - 64 = 136 and 10 + 128 = 138.
    // At zoom 2 it is 80.
    EXPECT_EQ(v.dirtyRect({ QRectF(200, 200, 10, 10) }, {}), QRect(136, 136, 138, 138));
    v.zoom = 2;
    EXPECT_EQ(v.dirtyRect({ QRectF(100, 100, 5, 5) }, {}), QRect(120, 120, 170, 170));
    // The second list is already in view points: it is not scaled and gets 16 points, so 30 + 16 =
    // 46, while the left and top edges are cut at 0.
    EXPECT_EQ(v.dirtyRect({}, { QRectF(10, 10, 20, 20) }), QRect(0, 0, 46, 46));
    EXPECT_TRUE(v.dirtyRect({ QRectF(5000, 5000, 5, 5) }, {}).isEmpty());
    // A null rectangle must add nothing, not even the margin around the origin.
    EXPECT_TRUE(v.dirtyRect({ QRectF() }, {}).isEmpty());
}
