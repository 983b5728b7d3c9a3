// The program from a link or the area hotkey to the clipboard, against a real X server and a window
// manager: a full-screen capture puts exactly the screen's pixels on the clipboard; an area dragged
// on the selection overlay exactly that area's; Escape cancels; window mode picks the window under
// the pointer; Home stays away while the overlay is up; the search link and the search frame.
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11ScreenSource.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A window painted with a pattern that no two nearby pixels share.
class PatternWindow : public QWidget {
public:
    PatternWindow()
    {
        setWindowTitle(QStringLiteral("Pattern"));
        setGeometry(300, 200, 500, 300);
    }

    static QRgb colorAt(int x, int y) { return qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image(size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, colorAt(x, y));
        }
        QPainter(this).drawImage(0, 0, image);
    }
};

class CaptureEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        window.show();
        window.activateWindow();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == &window; }));
        // Let the window manager and the window finish drawing.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(400));
        QGuiApplication::clipboard()->clear();
        AppSettings::shared().setAfterCapture(AfterCapture::copy);
        // Exact pixels: the corners land where the pointer is released, not on an edge nearby.
        AppSettings::shared().setSnapEdges(false);
    }

    bool launch(const QStringList& arguments) { return vantle.start(arguments, extraEnvironment); }

    // Starts the program with the link; the image it copies, once it is on the clipboard.
    std::optional<QImage> copiedImageFor(const QString& link, const std::function<void()>& thenDo = {})
    {
        if (!launch({ link }))
            return std::nullopt;
        if (thenDo)
            thenDo();
        return copiedImage(std::chrono::milliseconds(20000));
    }

    static std::optional<QImage> copiedImage(std::chrono::milliseconds timeout)
    {
        return VantleTest::clipboardImage(timeout);
    }

    static bool coversAMonitor(const QRect& frame)
    {
        const QList<ScreenMonitor> monitors = X11ScreenSource::monitors();
        return std::any_of(monitors.begin(), monitors.end(),
            [&](const ScreenMonitor& monitor) { return monitor.geometry == frame; });
    }

    // Whether a window of the program covers a whole monitor (the overlay is up; Home, also a
    // large window of the program, covers none).
    static bool overlayShown()
    {
        const QList<VantleTest::ProgramWindow> windows = VantleTest::visibleProgramWindows();
        return std::any_of(windows.begin(), windows.end(),
            [](const VantleTest::ProgramWindow& w) { return coversAMonitor(w.frame); });
    }

    // Whether the Home window is on the screen: a large window of the program that covers no monitor.
    static bool homeShown()
    {
        const QList<VantleTest::ProgramWindow> windows = VantleTest::visibleProgramWindows();
        return std::any_of(windows.begin(), windows.end(), [](const VantleTest::ProgramWindow& w) {
            return w.frame.width() >= 600 && !coversAMonitor(w.frame);
        });
    }

    // Presses the area hotkey (Super+4) until its overlay is up and takes keys and clicks.
    static bool openOverlayNow()
    {
        return VantleTest::pressHotkeyForOverlay(QStringLiteral("super+4"),
            [](const VantleTest::ProgramWindow& w) { return coversAMonitor(w.frame); });
    }

    // Starts the program and opens the area overlay.
    bool openAreaOverlay() { return launch({}) && openOverlayNow(); }

    // Drags from `from` to `to` (root pixels) on an open overlay; the image that reaches the clipboard.
    std::optional<QImage> dragOnOverlay(const QPoint& from, const QPoint& via, const QPoint& to)
    {
        const auto move = [](const QPoint& p) {
            VantleTest::xdotool(
                { QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) });
        };
        move(from);
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
        VantleTest::xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
        move(via);
        move(to);
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        VantleTest::xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
        return copiedImage(std::chrono::milliseconds(10000));
    }

    QProcessEnvironment extraEnvironment;
    VantleTest::AppUnderTest vantle;
    PatternWindow window;
};

int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu);
    }
    return differing;
}

TEST_F(CaptureEndToEndX11Test, FullScreenLinkCopiesTheScreensPixels)
{
    const QImage screen = X11ScreenSource::grab(QRect(QPoint(0, 0), X11ScreenSource::rootSize()));
    ASSERT_FALSE(screen.isNull());
    const std::optional<QImage> copied = copiedImageFor(QStringLiteral("vantle://grab/fullscreen?then=copy"));
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->size(), screen.size());
    EXPECT_EQ(differingPixels(copied->convertToFormat(QImage::Format_RGB32), screen), 0);
}

// The image is the window as it is on screen, decoration included (without the drop shadow).
void expectPatternWindow(const std::optional<QImage>& copied, const PatternWindow& window)
{
    ASSERT_TRUE(copied);
    const QPoint client = window.geometry().topLeft() - window.frameGeometry().topLeft();
    const QImage image = copied->convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), window.frameGeometry().size());
    int differing = 0;
    for (int y = 0; y < window.height(); y += 3) {
        for (int x = 0; x < window.width(); x += 3) {
            const QPoint at = client + QPoint(x, y);
            if (!image.rect().contains(at)
                || (image.pixel(at) & 0xFFFFFFu) != (PatternWindow::colorAt(x, y) & 0xFFFFFFu))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(CaptureEndToEndX11Test, WindowLinkPicksTheWindowUnderThePointer)
{
    AppSettings::shared().setCaptureWindowShadow(false);
    const QPoint centre = window.geometry().center();
    const std::optional<QImage> copied
        = copiedImageFor(QStringLiteral("vantle://grab/window?then=copy"), [&] {
              ASSERT_TRUE(TestSupport::waitUntil(overlayShown, std::chrono::milliseconds(10000)));
              VantleTest::xdotool(
                  { QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()) });
              TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
              VantleTest::xdotool({ QStringLiteral("click"), QStringLiteral("1") });
          });
    expectPatternWindow(copied, window);
}

TEST_F(CaptureEndToEndX11Test, DraggedAreaReachesTheClipboardPixelForPixel)
{
    TestDesktop::Background background;
    window.hide();
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(openAreaOverlay());
    const QRect area(37, 61, 301, 173);
    const std::optional<QImage> copied
        = dragOnOverlay(area.topLeft(), area.topLeft() + QPoint(120, 90), area.topLeft() + QPoint(301, 173));
    ASSERT_TRUE(copied);
    EXPECT_EQ(TestDesktop::firstDifference(
                  copied->convertToFormat(QImage::Format_RGB32), TestDesktop::pattern(area)),
        "");
}

TEST_F(CaptureEndToEndX11Test, AtTwiceTheScaleTheShotHoldsTheChosenDevicePixels)
{
    TestDesktop::Background background;
    window.hide();
    extraEnvironment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    ASSERT_TRUE(openAreaOverlay());
    const std::optional<QImage> copied = dragOnOverlay({ 101, 61 }, { 300, 200 }, { 402, 262 });
    ASSERT_TRUE(copied);
    EXPECT_EQ(TestDesktop::firstDifference(copied->convertToFormat(QImage::Format_RGB32),
                  TestDesktop::pattern(QRect(101, 61, 301, 201))),
        "");
}

// Two monitors of different sizes on one X screen; the drag starts on the first and the pointer
// crosses to the second: the selection stays on the first, clamped to its edge.
TEST_F(CaptureEndToEndX11Test, DragAcrossMonitorsKeepsTheFirstMonitorsPixels)
{
    struct Row {
        const char* name;
        QList<QRect> monitors;
        QPoint from, via, to;
        QRect expected;
    };
    const Row rows[] = {
        { "side by side", { QRect(0, 0, 1100, 1080), QRect(1100, 200, 820, 600) }, { 900, 300 },
            { 1150, 350 }, { 1300, 500 }, QRect(900, 300, 200, 200) },
        { "one above the other", { QRect(0, 0, 1280, 540), QRect(0, 540, 1920, 540) }, { 200, 400 },
            { 260, 600 }, { 300, 800 }, QRect(200, 400, 100, 140) },
    };
    TestDesktop::Background background;
    window.hide();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestDesktop::Monitors monitors(row.monitors);
        ASSERT_TRUE(monitors.ready());
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(openAreaOverlay());
        const std::optional<QImage> copied = dragOnOverlay(row.from, row.via, row.to);
        ASSERT_TRUE(copied);
        EXPECT_EQ(TestDesktop::firstDifference(
                      copied->convertToFormat(QImage::Format_RGB32), TestDesktop::pattern(row.expected)),
            "");
        vantle.stop();
    }
}

TEST_F(CaptureEndToEndX11Test, EscapeCancelsWithoutAShot)
{
    ASSERT_TRUE(openAreaOverlay());
    VantleTest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("50") });
    VantleTest::xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    VantleTest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("150") });
    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(TestSupport::waitUntil([] { return !overlayShown(); }, std::chrono::milliseconds(3000)));
    VantleTest::xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    EXPECT_FALSE(copiedImage(std::chrono::milliseconds(1500))) << "nothing reaches the clipboard";
}

// Home never shows in a capture: the grab takes it off the screen, and it stays off while the user
// selects on the frozen screen (back on the screen it would lie over the overlay); it comes back
// when the overlay is gone.
TEST_F(CaptureEndToEndX11Test, HomeStaysAwayWhileTheOverlayIsUpAndComesBackAfter)
{
    AppSettings::shared().setShowHome(true);
    ASSERT_TRUE(launch({}));
    ASSERT_TRUE(TestSupport::waitUntil(homeShown, std::chrono::milliseconds(10000)));
    ASSERT_TRUE(openOverlayNow());
    // Long enough for the grab to have put back what it hid.
    for (int look = 0; look < 4; ++look) {
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(250));
        EXPECT_FALSE(homeShown()) << "look " << look;
    }
    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(TestSupport::waitUntil([] { return !overlayShown(); }, std::chrono::milliseconds(3000)));
    EXPECT_TRUE(TestSupport::waitUntil(homeShown, std::chrono::milliseconds(3000)));
}

// The search link opens the search window in front, with the focus; where the user left it, it
// opens again after a restart.
TEST_F(CaptureEndToEndX11Test, SearchLinkOpensTheWindowInFrontAndItsFrameSurvivesARestart)
{
    Lang::shared().setCurrent(AppLanguage::en);
    const QStringList findSearch { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
        QStringLiteral("--name"), QStringLiteral("^Find shots by text$") };
    const auto searchWindow = [&] { return VantleTest::xdotoolOutput(findSearch).section(QLatin1Char('\n'), 0, 0); };
    // Position and size, without the window's id (a new one after the restart).
    const auto frameOf = [&](const QString& id) {
        return VantleTest::xdotoolOutput({ QStringLiteral("getwindowgeometry"), id }).section(QLatin1Char('\n'), 1);
    };

    ASSERT_TRUE(launch({ QStringLiteral("vantle://search?q=invoice") }));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !searchWindow().isEmpty(); }, std::chrono::milliseconds(10000)));
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return VantleTest::xdotoolOutput({ QStringLiteral("getactivewindow"), QStringLiteral("getwindowname") })
            == QStringLiteral("Find shots by text");
    }));
    const QString id = searchWindow();
    VantleTest::xdotool({ QStringLiteral("windowsize"), id, QStringLiteral("640"), QStringLiteral("430") });
    VantleTest::xdotool({ QStringLiteral("windowmove"), id, QStringLiteral("130"), QStringLiteral("170") });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return frameOf(id).contains(QStringLiteral("640x430")); }));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    const QString before = frameOf(id);
    vantle.stop();

    ASSERT_TRUE(launch({ QStringLiteral("vantle://search") }));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !searchWindow().isEmpty(); }, std::chrono::milliseconds(10000)));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return frameOf(searchWindow()) == before; }))
        << frameOf(searchWindow()).toStdString() << " after " << before.toStdString();
}

TEST_F(CaptureEndToEndX11Test, WindowModePicksTheWindowUnderThePointer)
{
    AppSettings::shared().setCaptureWindowShadow(false);
    ASSERT_TRUE(openAreaOverlay());
    const QPoint centre = window.geometry().center();
    VantleTest::xdotool(
        { QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()) });
    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("space") });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    VantleTest::xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    expectPatternWindow(copiedImage(std::chrono::milliseconds(10000)), window);
}

} // namespace
