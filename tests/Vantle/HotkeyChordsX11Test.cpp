// Every press of a capture hotkey starts its capture, against the real program, with the keys
// pressed as a hand presses them: one X client holds Super, presses the key, holds it, and lifts
// both together in one flush, while another program's window has the focus (it gets the releases
// our windows do not take), or while the editor the previous press opened has it. Ten presses in
// a row, Escape between the overlays, at the hold of a deliberate press (150 ms) and of a quick
// one (40 ms).
#include "KivKit/Settings/AppSettings.h"
#include "Platform/X11ScreenSource.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr quint8 chordSuper = 133, chordEscape = 9, chordKey4 = 13, chordKey5 = 14;

bool chordOverlayUp()
{
    const QList<ScreenMonitor> monitors = X11ScreenSource::monitors();
    const QList<VantleTest::ProgramWindow> windows = VantleTest::visibleProgramWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const VantleTest::ProgramWindow& w) {
        return std::any_of(monitors.begin(), monitors.end(),
            [&](const ScreenMonitor& monitor) { return monitor.geometry == w.frame; });
    });
}

bool chordOverlayFocused()
{
    const QString focus = VantleTest::xdotoolOutput({ QStringLiteral("getwindowfocus") });
    const QList<ScreenMonitor> monitors = X11ScreenSource::monitors();
    const QList<VantleTest::ProgramWindow> windows = VantleTest::visibleProgramWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const VantleTest::ProgramWindow& w) {
        return QString::number(w.id) == focus
            && std::any_of(monitors.begin(), monitors.end(),
                [&](const ScreenMonitor& monitor) { return monitor.geometry == w.frame; });
    });
}

// An overlay closed with Escape, a shot saved to a file, or a shot opened in an editor (which keeps
// the focus: the next press comes while a window of ours has the keyboard).
enum class ChordOutcome { overlay, file, editor };

struct ChordRow {
    const char* name;
    quint8 keycode;
    ChordOutcome outcome;
    std::chrono::milliseconds hold;
};

const ChordRow chordRows[] = {
    { "area150", chordKey4, ChordOutcome::overlay, 150ms },
    { "area40", chordKey4, ChordOutcome::overlay, 40ms },
    { "fullscreenToFile150", chordKey5, ChordOutcome::file, 150ms },
    { "fullscreenToFile40", chordKey5, ChordOutcome::file, 40ms },
    { "fullscreenToEditor150", chordKey5, ChordOutcome::editor, 150ms },
};

class HotkeyChordsX11Test : public ::testing::TestWithParam<ChordRow> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        ASSERT_TRUE(hand.ready());
        ASSERT_TRUE(saves.isValid());
        AppSettings::shared().setAfterCapture(
            GetParam().outcome == ChordOutcome::editor ? AfterCapture::editor : AfterCapture::save);
        AppSettings::shared().setSaveFolderPath(saves.path());
        ASSERT_TRUE(peer.ready());
        ASSERT_TRUE(vantle.start({}));
        // Ready once the program holds the combination: another client can no longer take it.
        TestDesktop::KeyGrabber probe;
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                if (!probe.grab(GetParam().keycode, XCB_MOD_MASK_4))
                    return true;
                probe.ungrab(GetParam().keycode, XCB_MOD_MASK_4);
                return false;
            },
            20s));
        focusPeer();
    }

    void TearDown() override { AppSettings::shared().setAfterCapture(AfterCapture::editor); }

    void focusPeer()
    {
        const QString id = QString::number(peer.id());
        VantleTest::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), id });
        TestSupport::waitUntil(
            [&] { return VantleTest::xdotoolOutput({ QStringLiteral("getactivewindow") }) == id; });
    }

    bool peerFocused() const
    {
        return VantleTest::xdotoolOutput({ QStringLiteral("getactivewindow") }) == QString::number(peer.id());
    }

    static int openEditors()
    {
        const QString found = VantleTest::xdotoolOutput({ QStringLiteral("search"),
            QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Shot ") });
        return static_cast<int>(found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    int savedFiles() const { return static_cast<int>(QDir(saves.path()).entryList(QDir::Files).size()); }

    TestDesktop::PeerWindow peer { QStringLiteral("Chord peer"), QRect(200, 200, 700, 500) };
    TestDesktop::Hand hand;
    QTemporaryDir saves;
    VantleTest::AppUnderTest vantle;
};

TEST_P(HotkeyChordsX11Test, EveryPressOfTenStartsItsCapture)
{
    const ChordRow& row = GetParam();
    int started = 0;
    for (int press = 0; press < 10; ++press) {
        SCOPED_TRACE(press);
        // The previous capture is over, and the user works in the other program again, or in the
        // editor the previous shot opened.
        if (row.outcome != ChordOutcome::editor && !peerFocused())
            focusPeer();
        const int filesBefore = savedFiles();
        const int editorsBefore = openEditors();
        hand.chord({ chordSuper }, row.keycode, row.hold);
        if (row.outcome == ChordOutcome::editor) {
            if (!TestSupport::waitUntil([&] { return openEditors() > editorsBefore; }, 5s))
                continue;
            ++started;
            // The next press comes while the new editor has the keyboard.
            EXPECT_TRUE(TestSupport::waitUntil(
                [] {
                    return VantleTest::xdotoolOutput(
                        { QStringLiteral("getactivewindow"), QStringLiteral("getwindowname") })
                        .startsWith(QStringLiteral("Shot "));
                },
                5s));
            continue;
        }
        if (row.outcome == ChordOutcome::file) {
            if (TestSupport::waitUntil([&] { return savedFiles() > filesBefore; }, 5s))
                ++started;
            continue;
        }
        if (!TestSupport::waitUntil(chordOverlayUp, 5s))
            continue;
        ++started;
        // Escape from the same hand, once the overlay has the keyboard.
        ASSERT_TRUE(TestSupport::waitUntil(chordOverlayFocused, 5s));
        TestSupport::waitUntil([] { return false; }, 300ms);
        hand.tap(chordEscape);
        ASSERT_TRUE(TestSupport::waitUntil([] { return !chordOverlayUp(); }, 5s));
    }
    EXPECT_EQ(started, 10);
}

INSTANTIATE_TEST_SUITE_P(HeldAsAHandHoldsThem, HotkeyChordsX11Test, ::testing::ValuesIn(chordRows),
    [](const ::testing::TestParamInfo<ChordRow>& info) { return std::string(info.param.name); });

} // namespace
