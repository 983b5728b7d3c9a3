// A window's memory written on a worker before it first shows, on a real X server (whose backing
// store is shared memory): the first paint lands in the very buffer that was written, a window
// shown early is not drawn over by the worker, and nothing starts where it cannot pay.
#include "Platform/WindowBufferWarmup.h"
#include "TestSupport.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// White: each byte of a pixel is 0xff, so a byte the worker wrote after the paint shows.
class WhiteWindow : public QWidget {
public:
    explicit WhiteWindow(QSize size)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

const QImage* bufferOf(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    return store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
}

bool exposed(QWidget& window)
{
    return TestSupport::waitUntil(
        [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5s);
}

void settle(std::chrono::milliseconds time)
{
    TestSupport::waitUntil([] { return false; }, time);
    TestSupport::drainMainQueue();
}

// Larger than the screen of the tests: what counts is the size of the buffer, not of the screen.
const QSize large(2400, 1400);

TEST(WindowBufferWarmup, theFirstPaintLandsInTheBufferThatWasWritten)
{
    WhiteWindow window(large);
    WindowBufferWarmup warmup(&window);
    bool ready = false;
    ASSERT_TRUE(warmup.start([&] {
        ready = true;
        window.show();
    }));
    // Made at once, at the window's size, before any paint.
    const QImage* buffer = bufferOf(window);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->size(), large * window.devicePixelRatio());
    const uchar* written = buffer->constBits();
    EXPECT_FALSE(window.isVisible());

    ASSERT_TRUE(TestSupport::waitUntil([&] { return ready; }, 5s));
    ASSERT_TRUE(exposed(window));
    settle(50ms);
    EXPECT_FALSE(warmup.isRunning());
    // Had the show made another buffer, the written one would have gone to waste.
    ASSERT_NE(bufferOf(window), nullptr);
    EXPECT_EQ(bufferOf(window)->constBits(), written);
    const QImage painted = *bufferOf(window);
    EXPECT_EQ(painted.pixel(painted.width() - 1, painted.height() - 1), qRgb(255, 255, 255));
}

// A coloured window at the screen's corner shows through the server's write into the buffer: had
// the new segment not been found, the buffer would hold only our own zero bytes.
TEST(WindowBufferWarmup, theServerWritesTheWindowsSegmentThroughItsOwnMapping)
{
    class Solid : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x20, 0xa0, 0x60)); }
    } marker;
    marker.setWindowFlags(Qt::X11BypassWindowManagerHint);
    marker.setGeometry(0, 0, 200, 200);
    marker.show();
    ASSERT_TRUE(exposed(marker));
    settle(200ms);

    // As wide as the screen, so that the server's rows fall where the window's are.
    WhiteWindow window(QSize(QGuiApplication::primaryScreen()->size().width(), 1100));
    WindowBufferWarmup warmup(&window);
    bool ready = false;
    ASSERT_TRUE(warmup.start([&] { ready = true; }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ready; }, 5s));
    const QImage* buffer = bufferOf(window);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->pixel(100, 100) & 0xffffff, 0x20a060u);
}

TEST(WindowBufferWarmup, aWindowShownEarlyIsNotWrittenOverAndItsOwnerNotToldLater)
{
    WhiteWindow window(large);
    WindowBufferWarmup warmup(&window);
    bool told = false;
    ASSERT_TRUE(warmup.start([&] { told = true; }));
    window.show();
    EXPECT_FALSE(warmup.isRunning());
    ASSERT_TRUE(exposed(window));
    settle(100ms);
    EXPECT_FALSE(told);
    ASSERT_NE(bufferOf(window), nullptr);
    const QImage painted = *bufferOf(window);
    int notWhite = 0;
    for (int y = 0; y < painted.height(); y += 7) {
        const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < painted.width(); x += 13)
            notWhite += (line[x] & 0xffffff) != 0xffffff;
    }
    EXPECT_EQ(notWhite, 0);
}

TEST(WindowBufferWarmup, anOwnerGoneBeforeTheWorkerEndsIsNotTold)
{
    WhiteWindow window(large);
    bool told = false;
    {
        WindowBufferWarmup warmup(&window);
        ASSERT_TRUE(warmup.start([&] { told = true; }));
    }
    settle(100ms);
    EXPECT_FALSE(told);
}

TEST(WindowBufferWarmup, nothingStartsWhereItCannotPay)
{
    struct Case {
        const char* name;
        QSize size;
        bool shown;
        bool child;
    };
    const Case cases[] = {
        // A window of most of a 1080p screen: its first paint is quick enough.
        { "small window", QSize(1700, 960), false, false },
        // Its buffer exists and has been painted: writing it now would draw over what shows.
        { "window already shown", large, true, false },
        // A child paints into its window's buffer, which is not its own to make.
        { "child widget", large, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhiteWindow parent(large);
        WhiteWindow window(c.size);
        if (c.child)
            window.setParent(&parent);
        if (c.shown) {
            window.show();
            ASSERT_TRUE(exposed(window));
        }
        WindowBufferWarmup warmup(&window);
        bool told = false;
        EXPECT_FALSE(warmup.start([&] { told = true; }));
        EXPECT_FALSE(warmup.isRunning());
        settle(20ms);
        EXPECT_FALSE(told);
    }
}

} // namespace
