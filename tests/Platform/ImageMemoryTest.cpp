#include "Platform/ImageMemory.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <variant>
#include <vector>

namespace {

constexpr size_t screenBytes = size_t(1920) * 1080 * 4;

TEST(ImageMemoryTest, ImagesAreUsableAndTheirMemoryIsKeptForTheNext)
{
    struct Row {
        int width;
        int height;
        QImage::Format format;
    };
    const Row rows[] = {
        { 1, 1, QImage::Format_RGB32 },
        { 1921, 3, QImage::Format_RGB888 }, // rows padded to 32 bits
        { 1920, 1080, QImage::Format_RGB32 },
        { 7, 5, QImage::Format_Grayscale8 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " " << row.format);
        QImage image = ImageMemory::image(row.width, row.height, row.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(row.width, row.height));
        EXPECT_EQ(image.format(), row.format);
        EXPECT_EQ(image.bytesPerLine() % 4, 0);
        image.fill(Qt::white);
        // A copy written to gets memory of its own; the first stays as it was.
        QImage copy = image;
        copy.fill(Qt::black);
        EXPECT_EQ(image.pixelColor(row.width - 1, row.height - 1), QColor(Qt::white).toRgb());
        EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::black).toRgb());
    }
    EXPECT_GT(ImageMemory::keptBytes(), screenBytes);

    // The next screen-sized image takes the kept memory; a small one does not.
    const size_t before = ImageMemory::keptBytes();
    {
        QImage small = ImageMemory::image(16, 16, QImage::Format_RGB32);
        QImage screen = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
        EXPECT_LE(ImageMemory::keptBytes(), before - screenBytes);
    }
    EXPECT_EQ(ImageMemory::keptBytes(), before);
    // The trim keeps the largest image's worth only.
    ImageMemory::release();
    EXPECT_GE(ImageMemory::keptBytes(), screenBytes);
    EXPECT_LT(ImageMemory::keptBytes(), 2 * screenBytes);
}

// Kept memory goes to what asks for about its size only. A screen grab must not take the PNG
// encoder's larger work memory of the last save (a screen's filtered rows and room for their
// deflate): the next save would fault its work in afresh.
TEST(ImageMemoryTest, KeptMemoryGoesOnlyToWhatNeedsAboutItsSize)
{
    // The encoder's work memory for a 1080p screen without alpha.
    constexpr size_t screenWork = size_t(1080) * (1920 * 3 + 1) * 2 + 64 * 1024;
    struct Need {
        bool block;
        size_t bytes; // an image of 1920 columns, or a block
    };
    struct Row {
        const char* name;
        Need kept;
        Need wanted;
        bool taken;
    };
    const auto image = [](int height) { return Need { false, size_t(1920) * 4 * size_t(height) }; };
    const auto block = [](size_t bytes) { return Need { true, bytes }; };
    const Row rows[] = {
        { "the same screen again", image(1080), image(1080), true },
        { "a screen a little shorter", image(1080), image(1000), true },
        { "a screen grab beside the encoder's work", block(screenWork), image(1080), false },
        { "the encoder's work for the same screen", block(screenWork), block(screenWork), true },
        { "the encoder's work for half a screen", block(screenWork), block(screenWork / 2), false },
        { "an area a quarter of the screen", image(1080), image(270), false },
        { "a screen larger than what is kept", image(1080), image(2160), false },
    };
    const auto make = [](const Need& need) {
        if (need.block)
            return std::variant<QImage, ImageMemory::Block>(ImageMemory::Block(need.bytes));
        return std::variant<QImage, ImageMemory::Block>(
            ImageMemory::image(1920, int(need.bytes / (1920 * 4)), QImage::Format_RGB32));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageMemory::releaseAll();
        make(row.kept);
        const size_t kept = ImageMemory::keptBytes();
        ASSERT_GE(kept, row.kept.bytes);
        const auto held = make(row.wanted);
        EXPECT_EQ(ImageMemory::keptBytes(), row.taken ? 0 : kept);
    }
    ImageMemory::releaseAll();
}

// Soon after a capture and its save, a trim keeps the memory of both for the next: the grab's
// and the encoder's; after a quiet while, nothing.
TEST(ImageMemoryTest, AReleaseSoonAfterKeepsTheGrabsAndTheSavesMemory)
{
    constexpr size_t screenWork = size_t(1080) * (1920 * 3 + 1) * 2 + 64 * 1024;
    // What each keeps alone, rounded up to whole huge pages.
    const auto keptAfter = [](const auto& make) {
        ImageMemory::releaseAll();
        make();
        return ImageMemory::keptBytes();
    };
    const size_t grabKept = keptAfter([] { (void)ImageMemory::image(1920, 1080, QImage::Format_RGB32); });
    const size_t workKept = keptAfter([] { (void)ImageMemory::Block(screenWork); });
    ImageMemory::releaseAll();
    {
        QImage grab = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
        QImage smaller = ImageMemory::image(800, 600, QImage::Format_RGB32);
        ImageMemory::Block work(screenWork);
        ImageMemory::Block smallerWork(screenWork / 4);
    }
    const auto madeAt = std::chrono::steady_clock::now();
    ImageMemory::release(madeAt);
    EXPECT_EQ(ImageMemory::keptBytes(), grabKept + workKept);
    {
        // Each comes back to what needs it: nothing is mapped afresh.
        QImage grab = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
        ImageMemory::Block work(screenWork);
        EXPECT_EQ(ImageMemory::keptBytes(), 0u);
    }
    ImageMemory::release(std::chrono::steady_clock::now() + ImageMemory::warmFor);
    EXPECT_EQ(ImageMemory::keptBytes(), 0u);
}

TEST(ImageMemoryTest, KeepsAtMostABoundedAmountAndRefusesImpossibleSizes)
{
    {
        std::vector<QImage> many;
        for (int i = 0; i < 6; ++i)
            many.push_back(ImageMemory::image(3840, 2160, QImage::Format_RGB32));
    }
    EXPECT_LE(ImageMemory::keptBytes(), ImageMemory::keptLimit);
    {
        // Many small images (a huge page each): no more than the counted pieces wait.
        ImageMemory::release();
        const size_t before = ImageMemory::keptBytes();
        std::vector<QImage> many;
        for (size_t i = 0; i < 2 * ImageMemory::keptCountLimit; ++i)
            many.push_back(ImageMemory::image(64 + int(i), 64, QImage::Format_RGB32));
        many.clear();
        EXPECT_LE(ImageMemory::keptBytes(), before + ImageMemory::keptCountLimit * (size_t(2) << 20));
    }
    EXPECT_TRUE(ImageMemory::image(0, 10, QImage::Format_RGB32).isNull());
    EXPECT_TRUE(ImageMemory::image(10, 10, QImage::Format_Invalid).isNull());
    EXPECT_TRUE(ImageMemory::image(1 << 30, 1, QImage::Format_RGB32).isNull());
}

// A release soon after the last image keeps one screen's worth for the next grab; once no image
// was made for a while, a release gives back everything (an idle program holds no screen).
TEST(ImageMemoryTest, AReleaseAfterAQuietWhileKeepsNothing)
{
    {
        QImage screen = ImageMemory::image(3840, 2160, QImage::Format_RGB32);
    }
    const auto madeAt = std::chrono::steady_clock::now();
    struct Row {
        const char* name;
        std::chrono::steady_clock::duration after;
        bool keepsAScreen;
    };
    const Row rows[] = {
        { "at once", std::chrono::seconds(0), true },
        { "just within the warm time", ImageMemory::warmFor - std::chrono::seconds(1), true },
        { "past the warm time", ImageMemory::warmFor + std::chrono::seconds(1), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageMemory::release(madeAt + row.after);
        EXPECT_EQ(ImageMemory::keptBytes() >= size_t(3840) * 2160 * 4, row.keepsAScreen);
    }
    EXPECT_EQ(ImageMemory::keptBytes(), 0u);
    {
        // Made again, an image works on fresh pages.
        QImage again = ImageMemory::image(3840, 2160, QImage::Format_RGB32);
        ASSERT_FALSE(again.isNull());
        again.fill(Qt::blue);
        EXPECT_EQ(again.pixelColor(3839, 2159), QColor(Qt::blue).toRgb());
    }
    ImageMemory::release(std::chrono::steady_clock::now() + ImageMemory::warmFor);
    EXPECT_EQ(ImageMemory::keptBytes(), 0u);
}

// The last kept memory of a size taken, a spare of that size is made for the next image.
TEST(ImageMemoryTest, ASpareFollowsTheImageThatTookTheLastKeptMemory)
{
    {
        QImage first = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
    }
    ImageMemory::release();
    QImage held = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
    EXPECT_EQ(ImageMemory::keptBytes(), 0u);
    EXPECT_TRUE(TestSupport::waitUntil([] { return ImageMemory::keptBytes() >= screenBytes; }));
    QImage next = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
    EXPECT_EQ(ImageMemory::keptBytes(), 0u);
    next.fill(Qt::green);
    held.fill(Qt::red);
    EXPECT_EQ(next.pixelColor(5, 5), QColor(Qt::green).toRgb());
}

// A spare is made for an image whose memory is still out a moment later, not for one saved and
// gone by then; and one made while a shot was out goes when that shot's memory comes back. A
// burst of captures saved one by one keeps one screen's worth between them, not two.
TEST(ImageMemoryTest, NoSpareStaysBesideTheMemoryItWasMadeFor)
{
    ImageMemory::releaseAll();
    {
        QImage first = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
    }
    const auto oneScreen = [] {
        return ImageMemory::keptBytes() >= screenBytes && ImageMemory::keptBytes() < 2 * screenBytes;
    };
    {
        SCOPED_TRACE("a shot gone at once");
        {
            QImage shot = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
        }
        // Long past the moment a spare would follow.
        EXPECT_FALSE(TestSupport::waitUntil(
            [] { return ImageMemory::keptBytes() >= 2 * screenBytes; }, std::chrono::milliseconds(1000)));
        EXPECT_TRUE(oneScreen());
    }
    {
        SCOPED_TRACE("a shot held past the moment");
        {
            QImage shot = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
            EXPECT_TRUE(TestSupport::waitUntil([] { return ImageMemory::keptBytes() >= screenBytes; }));
        }
        EXPECT_TRUE(oneScreen());
    }
    {
        SCOPED_TRACE("a shot held while another is made");
        QImage held = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
        EXPECT_TRUE(TestSupport::waitUntil([] { return ImageMemory::keptBytes() >= screenBytes; }));
        // The spare taken is no spare any more: both screens come back and stay.
        {
            QImage next = ImageMemory::image(1920, 1080, QImage::Format_RGB32);
            next.fill(Qt::green);
        }
        held = QImage();
        EXPECT_GE(ImageMemory::keptBytes(), 2 * screenBytes);
    }
    // Work that needs the room more takes even the warm screen back.
    ImageMemory::releaseAll();
    EXPECT_EQ(ImageMemory::keptBytes(), 0u);
}

// A block grows and shrinks keeping its contents, and an image made of it gives the memory back
// to the kept pool, unless it is larger than all that may be kept.
TEST(ImageMemoryTest, BlocksGrowKeepTheirBytesAndBecomeImages)
{
    ImageMemory::release();
    const size_t keptBefore = ImageMemory::keptBytes();
    constexpr size_t rowBytes = 1000 * 4;
    ImageMemory::Block block(rowBytes * 100);
    ASSERT_NE(block.data(), nullptr);
    std::memset(block.data(), 0x5a, rowBytes * 100);
    for (const size_t rows : { size_t(3000), size_t(9000), size_t(150) }) {
        SCOPED_TRACE(rows);
        ASSERT_TRUE(block.resize(rowBytes * rows));
        EXPECT_EQ(block.size(), rowBytes * rows);
        EXPECT_EQ(block.data()[0], 0x5a);
        EXPECT_EQ(block.data()[rowBytes * 100 - 1], 0x5a);
        block.data()[rowBytes * rows - 1] = 1;
    }
    ImageMemory::Block moved = std::move(block);
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_TRUE(moved.toImage(1000, 151, rowBytes, QImage::Format_ARGB32_Premultiplied).isNull());
    {
        const QImage image = moved.toImage(1000, 150, rowBytes, QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(image.size(), QSize(1000, 150));
        EXPECT_EQ(moved.data(), nullptr);
        EXPECT_EQ(image.pixel(0, 0), 0x5a5a5a5au);
        EXPECT_EQ(ImageMemory::keptBytes(), keptBefore);
    }
    EXPECT_GE(ImageMemory::keptBytes(), keptBefore + rowBytes * 150);

    // A page longer than all that may be kept goes back to the system.
    const size_t keptSmall = ImageMemory::keptBytes();
    {
        ImageMemory::Block page;
        ASSERT_TRUE(page.resize(ImageMemory::keptLimit + rowBytes));
        page.data()[ImageMemory::keptLimit] = 7;
        const QImage tall = page.toImage(
            1000, int(ImageMemory::keptLimit / rowBytes) + 1, rowBytes, QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(tall.isNull());
    }
    EXPECT_LE(ImageMemory::keptBytes(), keptSmall);
}

// Images made and freed on many threads at once (grabs on a worker, shots freed anywhere).
TEST(ImageMemoryTest, ThreadsShareTheKeptMemorySafely)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                QImage image = ImageMemory::image(640 + t, 480, QImage::Format_RGB32);
                image.fill(QColor(t * 40, i, 0));
                EXPECT_EQ(image.pixelColor(639, 479), QColor(t * 40, i, 0));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ImageMemory::release();
    EXPECT_LE(ImageMemory::keptBytes(), size_t(4) << 20);
}

} // namespace
