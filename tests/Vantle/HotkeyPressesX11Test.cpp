// Every press of a capture hotkey counts, against the real program: keys held as people hold them
// (down, 150 ms, up) while the overlay, the text grab or the inspector takes the keyboard, eight
// times in a row; and a key held for a second, with the server's auto-repeat on, opens one overlay.
#include "Platform/X11ScreenSource.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

bool coversAMonitor(const QRect& frame)
{
    const QList<ScreenMonitor> monitors = X11ScreenSource::monitors();
    return std::any_of(monitors.begin(), monitors.end(),
        [&](const ScreenMonitor& monitor) { return monitor.geometry == frame; });
}

// An overlay or the inspector: a window of the program over a whole monitor.
bool overlayShown()
{
    const QList<VantleTest::ProgramWindow> windows = VantleTest::visibleProgramWindows();
    return std::any_of(windows.begin(), windows.end(),
        [](const VantleTest::ProgramWindow& w) { return coversAMonitor(w.frame); });
}

struct Hotkey {
    const char* name;
    QStringList keys;
    quint8 keycode; // X keycode of the last key
    quint16 modifiers;
};

const Hotkey hotkeys[] = {
    { "area overlay (Super+4)", { "super", "4" }, 13, XCB_MOD_MASK_4 },
    { "text grab (Super+3)", { "super", "3" }, 12, XCB_MOD_MASK_4 },
    { "screen inspector (Ctrl+Super+C)", { "ctrl", "super", "c" }, 54,
        XCB_MOD_MASK_4 | XCB_MOD_MASK_CONTROL },
};

class HotkeyPressesX11Test : public ::testing::TestWithParam<Hotkey> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        ASSERT_TRUE(vantle.start({}));
        // Ready once the program holds the combination: another client can no longer take it.
        TestDesktop::KeyGrabber probe;
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                if (!probe.grab(GetParam().keycode, GetParam().modifiers))
                    return true;
                probe.ungrab(GetParam().keycode, GetParam().modifiers);
                return false;
            },
            20s));
    }

    // Presses Escape until the overlay is gone: on a busy machine a press can come before the
    // overlay has taken the keyboard, and goes elsewhere. The time limit only ends a test that fails.
    static bool closeOverlay()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            TestDesktop::holdKeys({ QStringLiteral("Escape") });
            if (TestSupport::waitUntil([] { return !overlayShown(); }, 3s))
                return true;
        }
        return false;
    }

    VantleTest::AppUnderTest vantle;
};

TEST_P(HotkeyPressesX11Test, EightHeldPressesOpenEightOverlays)
{
    int opened = 0;
    for (int press = 0; press < 8; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(TestDesktop::holdKeys(GetParam().keys));
        if (TestSupport::waitUntil(overlayShown, 30s))
            ++opened;
        // Let it take the keyboard before Escape goes to it.
        TestSupport::waitUntil([] { return false; }, 300ms);
        ASSERT_TRUE(closeOverlay());
    }
    EXPECT_EQ(opened, 8);
}

TEST_P(HotkeyPressesX11Test, AKeyHeldForASecondOpensOneOverlay)
{
    ASSERT_TRUE(TestDesktop::holdKeys(GetParam().keys, 1000ms));
    ASSERT_TRUE(TestSupport::waitUntil(overlayShown, 5s));
    TestSupport::waitUntil([] { return false; }, 500ms);
    ASSERT_TRUE(closeOverlay());
    // A repeat taken for a press would open another one now.
    TestSupport::waitUntil([] { return false; }, 1500ms);
    EXPECT_FALSE(overlayShown());
    // And the next press counts.
    ASSERT_TRUE(TestDesktop::holdKeys(GetParam().keys));
    EXPECT_TRUE(TestSupport::waitUntil(overlayShown, 5s));
    closeOverlay();
}

INSTANTIATE_TEST_SUITE_P(CaptureHotkeys, HotkeyPressesX11Test, ::testing::ValuesIn(hotkeys),
    [](const ::testing::TestParamInfo<Hotkey>& info) {
        return std::string(info.index == 0 ? "area" : info.index == 1 ? "textGrab" : "inspector");
    });

} // namespace
