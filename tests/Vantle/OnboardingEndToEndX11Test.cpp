// Onboarding in the real program on an X server with a window manager and a tray host, driven as a
// person drives it: a fresh profile opens the first step; Return walks to the capture step; a
// full-screen grab there leaves the window out; an area capture opens an editor and the grab step
// follows; a full-screen grab on the grab step shows the sample card; closing the window shows the
// hint at the tray icon and records that onboarding was seen.
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11ScreenSource.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

namespace OnboardingEndToEndX11TestLocal {

using VantleTest::ProgramWindow;

// The onboarding window: 640 wide, its 600-high content under the menu bar the shell adds.
std::optional<ProgramWindow> welcomeWindow()
{
    for (const ProgramWindow& window : VantleTest::visibleProgramWindows()) {
        if (window.frame.width() == 640 && window.frame.height() >= 600 && window.frame.height() <= 660)
            return window;
    }
    return std::nullopt;
}

bool isAccent(QRgb pixel)
{
    return qRed(pixel) > 230 && qGreen(pixel) > 80 && qGreen(pixel) < 140 && qBlue(pixel) < 90;
}

// The navigation bar's ground (#F5F6F8) or a quiet dot on it (#E3E6EB), in the light appearance.
bool isNavigationGround(QRgb pixel)
{
    return qRed(pixel) >= 0xE0 && qGreen(pixel) >= 0xE0 && qBlue(pixel) >= 0xE0
        && std::abs(qRed(pixel) - qBlue(pixel)) <= 12;
}

// The step dots: the current one is the wide accent capsule, 12 further right for every step
// before it, 24 from the content's left edge and 32 above its bottom. Found on the screen, lowest
// accent pixels at the window's left (the window manager's frame moves what xdotool reports).
struct Dots {
    int step = 0;
    QPoint contentOrigin;
};

std::optional<Dots> dotsOf(const ProgramWindow& window)
{
    const QRect search(
        window.frame.left(), std::max(0, window.frame.top() - 40), 100, window.frame.height() + 80);
    const QImage image = X11ScreenSource::grab(search);
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            // The capsule lies on the navigation bar's light ground (what lies around the window
            // may have the accent's colour too).
            if (!isAccent(image.pixel(x, y)) || x < 4 || x + 24 >= image.width()
                || !isNavigationGround(image.pixel(x - 4, y)) || !isNavigationGround(image.pixel(x + 22, y)))
                continue;
            // The capsule is 6 high: its lowest row is 3 below its centre.
            const int centre = search.top() + y - 2;
            const int left = search.left() + x;
            const int step = (left - window.frame.left() - 24 + 6) / 12;
            return Dots { step, QPoint(left - 24 - 12 * step, centre - 568) };
        }
    }
    return std::nullopt;
}

std::optional<int> stepShown(const ProgramWindow& window)
{
    const std::optional<Dots> dots = dotsOf(window);
    return dots ? std::optional<int>(dots->step) : std::nullopt;
}

QRect contentRect(const ProgramWindow& window)
{
    const std::optional<Dots> dots = dotsOf(window);
    return dots ? QRect(dots->contentOrigin, QSize(640, 600)) : QRect();
}

// Presses a key as a person does, held for 150 ms, in the window.
void press(quint64 window, const QString& key)
{
    VantleTest::xdotool(
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window) });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    VantleTest::xdotool({ QStringLiteral("keydown"), key });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(150));
    VantleTest::xdotool({ QStringLiteral("keyup"), key });
}

bool coversTheScreen(const QRect& frame)
{
    return frame.width() >= 1900 && frame.height() >= 1000;
}

class OnboardingEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        UserDefaults& store = UserDefaults::standard();
        store.remove(QStringLiteral("shell.welcomeDone"));
        store.remove(QStringLiteral("shell.permissionSkipped"));
        // The usage-count question would come up after the first capture: answered already.
        store.setBool(QStringLiteral("privacy.analytics"), false);
        AppSettings::shared().setAfterCapture(AfterCapture::editor);
        AppSettings::shared().setShowHome(false);
        QGuiApplication::clipboard()->clear();
        tray.start(QStringLiteral("trayer"),
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24") });
        ASSERT_TRUE(tray.waitForStarted()) << "the tray host (trayer) is needed";
        vantle.firstRun = true;
    }

    void TearDown() override
    {
        vantle.stop();
        tray.kill();
        tray.waitForFinished(3000);
        AppSettings::shared().setAfterCapture(AfterCapture::copy);
    }

    // Waits until the window shows `step`.
    bool waitForStep(int step, std::chrono::milliseconds timeout = std::chrono::milliseconds(8000))
    {
        return TestSupport::waitUntil(
            [&] {
                const std::optional<ProgramWindow> window = welcomeWindow();
                return window && stepShown(*window) == step;
            },
            timeout);
    }

    // A full-screen grab through a link; the image on the clipboard.
    std::optional<QImage> fullScreenShot()
    {
        QGuiApplication::clipboard()->clear();
        if (!vantle.handOver({ QStringLiteral("vantle://grab/fullscreen?then=copy") }))
            return std::nullopt;
        std::optional<QImage> shot = VantleTest::clipboardImage(std::chrono::milliseconds(15000));
        if (shot)
            *shot = shot->convertToFormat(QImage::Format_RGB32);
        return shot;
    }

    TestDesktop::Background background;
    QProcess tray;
    VantleTest::AppUnderTest vantle;
};

} // namespace OnboardingEndToEndX11TestLocal

using namespace OnboardingEndToEndX11TestLocal;

TEST_F(OnboardingEndToEndX11Test, AFirstRunWalksFromLanguageToAGrabAndEndsAtTheTray)
{
    ASSERT_TRUE(vantle.start({}));
    const bool first = waitForStep(0, std::chrono::milliseconds(15000));
    ASSERT_TRUE(first) << "a fresh profile opens the first step";
    std::optional<ProgramWindow> window = welcomeWindow();
    ASSERT_TRUE(window);

    // Return presses Continue: to the screen step, then to the capture step.
    press(window->id, QStringLiteral("Return"));
    ASSERT_TRUE(waitForStep(1));
    press(window->id, QStringLiteral("Return"));
    ASSERT_TRUE(waitForStep(2));
    window = welcomeWindow();
    ASSERT_TRUE(window);
    const QRect area = contentRect(*window);
    ASSERT_FALSE(area.isEmpty());

    // On the capture step the window stays out of a shot: what lies beneath it is in the image.
    {
        const std::optional<QImage> shot = fullScreenShot();
        ASSERT_TRUE(shot);
        const QRect inner = area.adjusted(40, 40, -40, -40);
        EXPECT_EQ(TestDesktop::firstDifference(shot->copy(inner), TestDesktop::pattern(inner)), "");
    }

    // An area capture opens an editor; the grab step follows. Esc in the editor copies and closes it.
    ASSERT_TRUE(VantleTest::pressHotkeyForOverlay(
        QStringLiteral("super+4"), [](const ProgramWindow& w) { return coversTheScreen(w.frame); }));
    VantleTest::dragPointer(QPoint(60, 80), QPoint(200, 160), QPoint(360, 300));
    const std::optional<ProgramWindow> editor = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(editor) << "the capture opens an editor";
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1200));
    press(editor->id, QStringLiteral("Escape"));
    ASSERT_TRUE(waitForStep(3)) << "the grab step follows the editor";

    // On the grab step the window is in a shot, sample card and all. The window may still be settling
    // from the step change: wait until it is on screen.
    {
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            window = welcomeWindow();
            return window.has_value();
        })) << "the onboarding window shows on the grab step";
        const QRect content = contentRect(*window);
        ASSERT_FALSE(content.isEmpty());
        const std::optional<QImage> shot = fullScreenShot();
        ASSERT_TRUE(shot);
        const QImage live = X11ScreenSource::grab(content).convertToFormat(QImage::Format_RGB32);
        const QRect inner = content.adjusted(40, 40, -40, -100);
        EXPECT_EQ(
            TestDesktop::firstDifference(shot->copy(inner), live.copy(inner.translated(-content.topLeft()))),
            "");
        EXPECT_NE(TestDesktop::firstDifference(shot->copy(inner), TestDesktop::pattern(inner)), "");
    }

    // Closing the window (the window manager's Alt+F4): the hint at the tray icon, and onboarding
    // counts as seen.
    press(window->id, QStringLiteral("alt+F4"));
    ASSERT_TRUE(TestSupport::waitUntil([] { return !welcomeWindow(); }));
    EXPECT_TRUE(TestSupport::waitUntil([] {
        const QList<ProgramWindow> windows = VantleTest::visibleProgramWindows();
        return std::any_of(windows.begin(), windows.end(), [](const ProgramWindow& w) {
            return w.frame.top() < 120 && w.frame.height() < 100 && w.frame.width() > 100;
        });
    })) << "the tray hint shows";
    UserDefaults::standard().reload();
    EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("shell.welcomeDone")), true);
}

TEST_F(OnboardingEndToEndX11Test, AReturningUserSeesNoOnboarding)
{
    UserDefaults::standard().setBool(QStringLiteral("shell.welcomeDone"), true);
    ASSERT_TRUE(vantle.start({}));
    // The tray icon shows once the launch is done; no window of onboarding by then or after.
    ASSERT_TRUE(TestSupport::waitUntil(
        [] {
            const QList<ProgramWindow> windows = VantleTest::visibleProgramWindows();
            return std::any_of(windows.begin(), windows.end(),
                [](const ProgramWindow& w) { return w.frame.width() <= 48 && w.frame.top() < 40; });
        },
        std::chrono::milliseconds(15000)));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_FALSE(welcomeWindow());
}
