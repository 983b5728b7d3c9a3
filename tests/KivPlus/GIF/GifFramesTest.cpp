// Before/after GIFs: the frame list and its timing, the fitted pair, the wipe's edge and handle,
// the live preview's progress, and the file as giflib reads it back.
#include "KivPlus/GIF/GifFrames.h"
#include "KivPlus/GIF/GifEncoder.h"

#include "tests/KivPlus/support/PlusFixtures.h"

#include <QPainter>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace GifFramesTestLocal {

using PlusFixtures::solid;

// What giflib reads back from a file in memory.
struct ReadBack {
    int width = 0;
    int height = 0;
    bool loopsForever = false;
    // A frame without a graphics control block adds no entry, so this list can be shorter than the
    // list of frames.
    std::vector<int> delays; // hundredths
    // Pixels run row by row, so the one at x, y is at y × width + x. Positions match the canvas as
    // long as each frame covers it fully, because frame offsets are not applied.
    std::vector<std::vector<QRgb>> colours; // per frame, the colour of each pixel
};

// Decodes the file with giflib, independently of the encoder under test, and copies out what the
// tests compare. Bytes that cannot be opened or read to the end give no result.
std::optional<ReadBack> readBack(const QByteArray& data)
{
    // Carries the read position between calls; giflib hands it back through UserData. It lives on
    // this stack frame, which lasts until the decoder is closed.
    struct Source {
        const QByteArray* data;
        int offset = 0;
    } source { &data };
    const auto input = [](GifFileType* gif, GifByteType* bytes, int length) {
        auto* from = static_cast<Source*>(gif->UserData);
        // Near the end fewer bytes are left than asked for. Returning the smaller count, or 0,
        // tells giflib that the data ran out, and the copy stays inside the array.
        const int count = std::min(length, static_cast<int>(from->data->size()) - from->offset);
        std::memcpy(bytes, from->data->constData() + from->offset, static_cast<std::size_t>(count));
        from->offset += count;
        return count;
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, input, &error);
    if (!gif)
        return std::nullopt;
    // Closes the decoder on each way out from here, the failed read included. Closing also frees
    // the saved images, which is why the result holds copies.
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> owner(gif, [](GifFileType* g) {
        int e = 0;
        DGifCloseFile(g, &e);
    });
    if (DGifSlurp(gif) != GIF_OK)
        return std::nullopt;
    ReadBack out;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // Stops one block early because the loop count sits in the block after the one that names
        // the extension.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& sub = image.ExtensionBlocks[e + 1];
                // The three bytes are a 1 followed by a 16-bit repeat count, where 0 means repeat
                // without end.
                out.loopsForever
                    = sub.ByteCount == 3 && sub.Bytes[0] == 1 && sub.Bytes[1] == 0 && sub.Bytes[2] == 0;
            }
        }
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
            out.delays.push_back(control.DelayTime);
        // A frame's own palette takes precedence; the file's shared palette serves frames that
        // have none.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        std::vector<QRgb> pixels;
        for (int p = 0; p < image.ImageDesc.Width * image.ImageDesc.Height; ++p) {
            const GifColorType c = map->Colors[image.RasterBits[p]];
            pixels.push_back(qRgb(c.Red, c.Green, c.Blue));
        }
        out.colours.push_back(std::move(pixels));
    }
    return out;
}

std::vector<double> delaysOf(const std::vector<GifFrames::Frame>& frames)
{
    std::vector<double> delays;
    for (const GifFrames::Frame& frame : frames)
        delays.push_back(frame.delay);
    return delays;
}

} // namespace GifFramesTestLocal

using namespace GifFramesTestLocal;

// The before image is the first frame and the after image the one at half the count, and both are
// held for the full 1.2 s. A way there and back takes 16 steps each for the wipe and 12 for the
// fade, and 16 × 0.0375 and 12 × 0.05 both make 0.6 s.
TEST(GifFramesTest, FrameListsAndTheirTiming)
{
    const QImage before = solid(60, 40, Qt::red);
    const QImage after = solid(60, 40, Qt::blue);
    struct Row {
        GifStyle style;
        std::size_t count;
        double step;
    };
    const Row rows[]
        = { { GifStyle::wipe, 32, 0.0375 }, { GifStyle::fade, 24, 0.05 }, { GifStyle::cut, 2, 0 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.style).toStdString());
        const auto frames = GifFrames::frames(before, after, row.style, 1.2);
        ASSERT_EQ(frames.size(), row.count);
        // Fill with the step, then overwrite the two holds. For the cut both entries are holds, so
        // its step of 0 never shows.
        std::vector<double> expected(row.count, row.step);
        expected.front() = 1.2;
        expected[row.count / 2] = 1.2;
        const std::vector<double> delays = delaysOf(frames);
        for (std::size_t i = 0; i < delays.size(); ++i)
            EXPECT_NEAR(delays[i], expected[i], 1e-12) << i;
        EXPECT_EQ(frames.front().image, before);
        EXPECT_EQ(frames[row.count / 2].image, after);
    }
}

// The curve starts and ends gently: 2t² in the first half and its mirror image in the second. A
// quarter of the way gives 2 × 0.0625 = 0.125, and three quarters gives 1 − 0.125 = 0.875.
TEST(GifFramesTest, EasingAndPreviewProgress)
{
    struct Row {
        const char* name;
        GifStyle style;
        double t;
        double progress;
    };
    // Hold 1.2 s: the wipe's cycle is 3.6 s, its ramps 1.2…1.8 s and 3.0…3.6 s.
    const Row rows[] = {
        { "held before", GifStyle::wipe, 1.19, 0 },
        { "a quarter into the ramp", GifStyle::wipe, 1.35, 0.125 },
        { "the ramp's middle", GifStyle::wipe, 1.5, 0.5 },
        { "three quarters", GifStyle::fade, 1.65, 0.875 },
        { "held after", GifStyle::wipe, 2.9, 1 },
        { "coming back", GifStyle::wipe, 3.15, 0.875 },
        { "cut: before", GifStyle::cut, 1.19, 0 },
        { "cut: after", GifStyle::cut, 1.2, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // At 1.35 s the ramp is (1.35 − 1.2) / 0.6 = 0.25 done, so 0.125 is shown. At 3.15 s the
        // way back is just as far along, which leaves 1 − 0.125 = 0.875. The cut changes exactly
        // when its hold ends, at 1.2 s.
        EXPECT_NEAR(GifFrames::previewProgress(row.style, 1.2, row.t), row.progress, 1e-9);
    }
    // Two holds and two ramps of 0.6 s: 2 × 3 + 1.2 = 7.2. A cut has no ramps, so two holds make
    // 2.4.
    EXPECT_NEAR(GifFrames::cycle(GifStyle::wipe, 3), 7.2, 1e-12);
    EXPECT_NEAR(GifFrames::cycle(GifStyle::cut, 1.2), 2.4, 1e-12);
    EXPECT_NEAR(GifFrames::ease(1.0 / 16), 0.0078125, 1e-12);
    EXPECT_NEAR(GifFrames::ease(15.0 / 16), 0.9921875, 1e-12);
}

// Both images must come out in one size, since the frames mix them pixel by pixel. Wide pairs are
// reduced to 1200 across with the height in proportion: 1001 × 1200 / 2401 = 500.29, which rounds
// to 500.
TEST(GifFramesTest, FittedPair)
{
    struct Row {
        const char* name;
        QSize before;
        QSize after;
        QSize canvas;
    };
    const Row rows[] = {
        { "1000 wide is kept", { 1000, 600 }, { 1000, 600 }, { 1000, 600 } },
        { "2400 × 1500 halves", { 2400, 1500 }, { 2400, 1500 }, { 1200, 750 } },
        { "rounded half away", { 2401, 1001 }, { 2401, 1001 }, { 1200, 500 } }, // 500.29
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto pair = GifFrames::fitPair(solid(row.before.width(), row.before.height(), Qt::red),
            solid(row.after.width(), row.after.height(), Qt::blue));
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->first.size(), row.canvas);
        EXPECT_EQ(pair->second.size(), row.canvas);
    }
    // A square before in a wide canvas sits centred on white; a small one is enlarged to fit.
    const auto pair = GifFrames::fitPair(solid(10, 10, Qt::red), solid(300, 100, Qt::blue));
    ASSERT_TRUE(pair);
    // In a 300 × 100 canvas the 10 × 10 square grows to 100 × 100 and covers x from 100 to 199. So
    // 101 is red, while 5 and 200 lie on the white at either side.
    EXPECT_EQ(pair->first.pixelColor(5, 50), QColor(Qt::white));
    EXPECT_EQ(pair->first.pixelColor(150, 2), QColor(Qt::red)) << "enlarged to the full height";
    EXPECT_EQ(pair->first.pixelColor(101, 50), QColor(Qt::red));
    EXPECT_EQ(pair->first.pixelColor(200, 50), QColor(Qt::white));
    EXPECT_EQ(pair->second.pixelColor(0, 0), QColor(Qt::blue));
}

TEST(GifFramesTest, WipeEdgeAndHandle)
{
    const int W = 1200;
    const int H = 400;
    const QImage before = solid(W, H, QColor(200, 30, 30));
    const QImage after = solid(W, H, QColor(30, 30, 200));
    // Walks the steps between the two held images, using the same easing and rounding to place the
    // edge.
    for (int k = 1; k < 16; ++k) {
        SCOPED_TRACE(k);
        const double p = GifFrames::ease(k / 16.0);
        const int edge = static_cast<int>(std::lround(p * W));
        const QImage frame = GifFrames::transitionFrame(before, after, GifStyle::wipe, p);
        // Clear of the bar (3 px wide), its shadow (blurred 9 px), and the knob at mid-height.
        if (edge > 30) {
            EXPECT_EQ(frame.pixelColor(edge - 30, 5), QColor(30, 30, 200)) << "after, left of the edge";
        }
        if (edge < W - 30) {
            EXPECT_EQ(frame.pixelColor(edge + 30, 5), QColor(200, 30, 30)) << "before, right of it";
        }
        EXPECT_EQ(frame.pixelColor(edge, 5), QColor(Qt::white)) << "the bar";
        EXPECT_EQ(frame.pixelColor(edge, H / 2 - 15), QColor(Qt::white)) << "the knob";
    }
    // The ends carry no handle.
    EXPECT_EQ(GifFrames::transitionFrame(before, after, GifStyle::wipe, 1).pixelColor(W - 1, H / 2),
        QColor(30, 30, 200));
    // With progress at exactly 0 or 1 the held images stay untouched, even at the border where a
    // handle would otherwise sit.
    EXPECT_EQ(GifFrames::transitionFrame(before, after, GifStyle::wipe, 0).pixelColor(0, H / 2),
        QColor(200, 30, 30));
    const QImage half = GifFrames::transitionFrame(before, after, GifStyle::fade, 0.5);
    const QColor mid = half.pixelColor(W / 2, H / 2);
    // Halfway, red and blue are both (200 + 30) / 2 = 115, give or take 1 for rounding.
    EXPECT_NEAR(mid.red(), 115, 1);
    EXPECT_NEAR(mid.blue(), 115, 1);
}

// GIF counts delays in hundredths of a second, so the wipe's 3.75 is written as 4. An exact half
// goes up, 0.5 to 1, while 0.49 drops to 0.
TEST(GifFramesTest, DelaysInHundredthsHalfUp)
{
    struct Row {
        double seconds;
        int hundredths;
    };
    const Row rows[] = { { 0.0375, 4 }, { 0.05, 5 }, { 1.2, 120 }, { 0.005, 1 }, { 0.0049, 0 }, { 3, 300 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(GifEncoder::hundredths(row.seconds), row.hundredths);
    }
}

TEST(GifFramesTest, FileReadsBackWithGiflib)
{
    const QImage before = solid(120, 80, QColor(0x12, 0x34, 0x56));
    QImage after = solid(120, 80, QColor(0xFE, 0xDC, 0xBA));
    // A small patch of a third colour shows that minor colours survive too. The painter is a
    // temporary, so it has finished with the image by the end of the statement.
    QPainter(&after).fillRect(QRect(10, 10, 20, 20), QColor(0x01, 0x02, 0x03));
    const auto data = GifEncoder::encode(GifFrames::frames(before, after, GifStyle::wipe, 1.2));
    ASSERT_TRUE(data);
    const std::optional<ReadBack> gif = readBack(*data);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 120);
    EXPECT_EQ(gif->height, 80);
    EXPECT_TRUE(gif->loopsForever);
    // Every step of 0.0375 s is written as 4 hundredths; frames 0 and 16 are the holds of 1.2 s.
    std::vector<int> delays(32, 4);
    delays[0] = delays[16] = 120;
    EXPECT_EQ(gif->delays, delays);
    // Must hold before the lines below index into the frames.
    ASSERT_EQ(gif->colours.size(), 32u);
    // Held images keep their exact colours.
    EXPECT_EQ(gif->colours[0][0], qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(gif->colours[16][0], qRgb(0xFE, 0xDC, 0xBA));
    // Row 15, column 15 lies inside the patch that covers 10 to 29 both ways.
    EXPECT_EQ(gif->colours[16][15 * 120 + 15], qRgb(0x01, 0x02, 0x03));
    // A wipe frame: the after image left of round(e(k/n) · W), the before image right of it.
    const int edge = static_cast<int>(std::lround(GifFrames::ease(8 / 16.0) * 120));
    // Halfway through the wipe the edge is at 60, so columns 2 and 119 are well away from the
    // handle and show one image each.
    EXPECT_EQ(gif->colours[8][40 * 120 + 2], qRgb(0xFE, 0xDC, 0xBA));
    EXPECT_EQ(gif->colours[8][40 * 120 + 119], qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(edge, 60);
}

TEST(GifFramesTest, ManyColoursAreReducedAndStillWritten)
{
    // Red changes with each column and green with each row, so all 256 × 64 pixels differ and far
    // exceed the 256 colours a GIF palette can hold.
    QImage ramp(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.setPixel(x, y, qRgb(x, y * 4, 255 - x));
    const auto data
        = GifEncoder::encode(GifFrames::frames(ramp, solid(256, 64, Qt::white), GifStyle::cut, 0.5));
    ASSERT_TRUE(data);
    const std::optional<ReadBack> gif = readBack(*data);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->delays, (std::vector<int> { 50, 50 }));
    // 16 384 colours in 256: each pixel lands on a colour near its own.
    ASSERT_EQ(gif->colours[0].size(), 256u * 64u);
    double error = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb got = gif->colours[0][static_cast<std::size_t>(y) * 256 + x];
            const QRgb want = ramp.pixel(x, y);
            error += std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want))
                + std::abs(qBlue(got) - qBlue(want));
        }
    }
    // The mean difference per colour channel, out of 255. It accepts small shifts all over, but
    // not a palette that misses whole parts of the ramp.
    EXPECT_LT(error / (3 * 256 * 64), 12);
    // An empty frame list gives no file rather than an empty one.
    EXPECT_FALSE(GifEncoder::encode({}));
}
