// The vector devices: their measures from the screen they hold, and what is drawn where.
#include "KivPlus/Frames/DeviceGeometry.h"

#include "KivKit/UI/Theme.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QPainter>
#include <gtest/gtest.h>

TEST(DeviceGeometryGuiTest, MeasuresByKind)
{
    struct Row {
        const char* name;
        DeviceKind kind;
        QSizeF screen;
        QSizeF body;
        QRectF glass;
        // `lidHeight` is zero for everything but the laptop and `chrome` for everything but the
        // browser. Where there is a bezel around the glass, the body's radius is larger than the
        // glass's, so the curves run parallel.
        double glassRadius, bodyRadius, lidHeight, chrome;
    };
    // Phone and tablet measures are shares of the screen's short side: 0.044 × 1179 = 51.876 for
    // the phone's bezel, which is why the landscape row has the same bezel and radii. The body
    // adds two bezels, 1179 + 103.752 = 1282.752, and its radius is 165.06 + 51.876 = 216.936. The
    // browser's chrome is 0.045 of the width, 45 at 1000, but at 400 that would be 18 and the
    // least height of 28 applies.
    const Row rows[] = {
        { "a 6.1 phone: bezel 51.876", DeviceKind::phone61, { 1179, 2556 }, { 1282.752, 2659.752 },
            { 51.876, 51.876, 1179, 2556 }, 165.06, 216.936, 0, 0 },
        { "landscape follows the short side", DeviceKind::phone67, { 2556, 1179 }, { 2659.752, 1282.752 },
            { 51.876, 51.876, 2556, 1179 }, 165.06, 216.936, 0, 0 },
        { "android", DeviceKind::android, { 1000, 2000 }, { 1068, 2068 }, { 34, 34, 1000, 2000 }, 85, 119, 0,
            0 },
        { "tablet", DeviceKind::tablet, { 2000, 3000 }, { 2180, 3180 }, { 90, 90, 2000, 3000 }, 60, 150, 0,
            0 },
        { "a laptop by its width", DeviceKind::laptop, { 3024, 1964 }, { 3574.368, 1964 + 48.384 + 187.488 },
            { 226.8 + 48.384, 48.384, 3024, 1964 }, 24.192, 66.528, 1964 + 48.384 + 90.72, 0 },
        { "a small browser gets the least chrome", DeviceKind::browser, { 400, 300 }, { 400, 328 },
            { 0, 28, 400, 300 }, 0, 8, 0, 28 },
        { "a wider browser", DeviceKind::browser, { 1000, 600 }, { 1000, 645 }, { 0, 45, 1000, 600 }, 0, 12,
            0, 45 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DeviceGeometry g(row.kind, row.screen);
        EXPECT_NEAR(g.body.width(), row.body.width(), 1e-6);
        EXPECT_NEAR(g.body.height(), row.body.height(), 1e-6);
        EXPECT_NEAR(g.glass.x(), row.glass.x(), 1e-6);
        EXPECT_NEAR(g.glass.y(), row.glass.y(), 1e-6);
        // The glass takes the given screen size unchanged and can be compared exactly. The other
        // measures come from multiplied fractions and need a tolerance.
        EXPECT_EQ(g.glass.size(), row.glass.size());
        EXPECT_NEAR(g.glassRadius, row.glassRadius, 1e-6);
        EXPECT_NEAR(g.bodyRadius, row.bodyRadius, 1e-6);
        EXPECT_NEAR(g.lidHeight, row.lidHeight, 1e-6);
        EXPECT_NEAR(g.chrome, row.chrome, 1e-6);
    }
    // The laptop's deck below the lid is 0.032 w tall.
    const DeviceGeometry laptop(DeviceKind::laptop, { 3024, 1964 });
    // The lid is 1964 + 48.384 + 90.72 = 2103.104 and the body 2199.872, which leaves 96.768 =
    // 0.032 × 3024.
    EXPECT_NEAR(laptop.body.height() - laptop.lidHeight, 96.768, 1e-6);
}

TEST(DeviceGeometryGuiTest, AddressBarText)
{
    struct Row {
        const char* url;
        const char* shown;
    };
    // For a full address just the host is shown, without scheme, path, query or fragment. Text
    // that has no host comes back unchanged.
    const Row rows[] = {
        { "https://shop.example.com/cart?id=4#top", "shop.example.com" },
        { "/just/a/path", "/just/a/path" },
        { "not a url at all", "not a url at all" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(DeviceGeometry::addressText(QString::fromUtf8(row.url)), QString::fromUtf8(row.shown));
    }
}

TEST(DeviceGeometryGuiTest, WhatShowsAroundAndBehindTheScreen)
{
    QImage clear(1179, 2556, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const QColor paper(0x22, 0xAA, 0x55);
    // Draws a device with a transparent screenshot at full scale, 50 px in from the canvas's
    // corner. A point of the body is therefore found at 50 plus its coordinates, and the margin
    // shows what sticks out of the body.
    const auto drawn = [&](DeviceKind kind, QSizeF screen) {
        const DeviceGeometry g(kind, screen);
        QImage canvas(static_cast<int>(g.body.width()) + 100, static_cast<int>(g.body.height()) + 100,
            QImage::Format_RGB32);
        canvas.fill(paper);
        QPainter painter(&canvas);
        g.draw(painter, clear.scaled(screen.toSize()), std::nullopt, 50, 50, 1);
        return std::make_pair(g, canvas);
    };
    {
        SCOPED_TRACE("phone");
        const auto [g, canvas] = drawn(DeviceKind::phone61, { 1179, 2556 });
        // Transparent screen parts show black, the bezel ink.
        EXPECT_EQ(canvas.pixelColor(50 + 600, 50 + 1300), QColor(Qt::black));
        // 20 px in is still inside the bezel of 51.876.
        EXPECT_EQ(canvas.pixelColor(50 + 20, 50 + 1300), Theme::nsInk());
        // A left button sticks out 0.6 t (t = 14.148): steel 5 px left of the body, paper 10 px left.
        const int buttonY = 50 + static_cast<int>(0.29 * g.body.height());
        EXPECT_EQ(canvas.pixelColor(50 - 5, buttonY), Theme::nsSteel());
        EXPECT_EQ(canvas.pixelColor(50 - 10, buttonY), paper);
        // The island sits on the glass.
        EXPECT_EQ(canvas.pixelColor(50 + 641, 50 + 52 + 33 + 55), QColor(Qt::black));
    }
    {
        SCOPED_TRACE("tablet");
        const auto [g, canvas] = drawn(DeviceKind::tablet, { 1179, 1600 });
        // This is the relative height at which the phone has a button, and the margin beside the
        // tablet must still be paper there.
        EXPECT_EQ(canvas.pixelColor(50 - 5, 50 + static_cast<int>(0.29 * g.body.height())), paper)
            << "no buttons";
        EXPECT_EQ(canvas.pixelColor(50 + 600, 50 + 800), QColor(Qt::black));
    }
    {
        SCOPED_TRACE("browser");
        const auto [g, canvas] = drawn(DeviceKind::browser, { 1000, 600 });
        // Unlike the phone and the tablet, the browser has no black behind its glass, so
        // transparent parts show the window's own colour.
        EXPECT_EQ(canvas.pixelColor(50 + 500, 50 + 45 + 300), Theme::nsMist()) << "the window shows through";
        // The chrome is 45 px tall and the glass starts at row 45, so row 44 is the last one of
        // the chrome.
        EXPECT_EQ(canvas.pixelColor(50 + 500, 50 + 44), Theme::nsCloud()) << "separator";
        // The red dot is 15.3 px wide and starts at 0.45 × 45 = 20.25, so its centre is at 27.9,
        // cut to 27. Row 22 is the middle of the chrome.
        const double e = 0.34 * 45;
        EXPECT_EQ(canvas.pixelColor(50 + static_cast<int>(0.45 * 45 + e / 2), 50 + 22), Theme::nsRed());
    }
}

TEST(DeviceGeometryGuiTest, ScreenshotFillsTheGlassAtScale)
{
    const QImage shot = PlusFixtures::solid(400, 800, QColor(200, 40, 40));
    const DeviceGeometry g(DeviceKind::android, { 400, 800 });
    QImage canvas(1000, 1000, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    g.draw(painter, shot, std::nullopt, 10, 20, 0.5);
    // Ending the painter makes sure that everything is on the canvas before its pixels are read.
    painter.end();
    // The glass (13.6, 13.6, 400, 800) at half size from (10, 20).
    EXPECT_EQ(canvas.pixelColor(10 + 110, 20 + 210), QColor(200, 40, 40));
    // At half size the bezel is 6.8 px wide, so 3 px in is still bezel. The body is 427.2 / 2 =
    // 213.6 px wide, so 240 px lies beyond it.
    EXPECT_EQ(canvas.pixelColor(10 + 3, 20 + 200), Theme::nsInk()) << "bezel";
    EXPECT_EQ(canvas.pixelColor(10 + 240, 20 + 200), QColor(Qt::white)) << "past the body";
}
