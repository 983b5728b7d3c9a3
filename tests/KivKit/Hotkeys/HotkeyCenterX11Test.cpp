// Global hotkeys against a real X server: presses come from xdotool (XTest), and "another program"
// is a second X connection of this test.
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "Platform/GlobalKeyGrabber.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11Connection.h"
#include "Platform/X11KeyboardGrab.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
// The XKB header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <vector>

namespace {

using namespace std::chrono_literals;

// X key codes of the test keyboard (evdev + 8).
constexpr uint8_t keycodeC = 54, keycodeEscape = 9;

// A test may look for the effect of its keys as soon as this returns, because execute waits for
// xdotool to finish. Exit code 0 is the only good result; a program that cannot be started gives a
// negative one.
void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << arguments.join(' ').toStdString();
}

// The layout is server-wide and outlives the call. A failed ASSERT returns from this helper alone,
// not from the calling test.
void setLayout(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), arguments), 0)
        << arguments.join(' ').toStdString();
}

// Joins the centre to the platform's real key grabber, with a fresh settings file for each test.
// Its handler records actions in `pressed`, and a test that sets another handler has to go on
// recording there for pressedOnce to work.
class HotkeyCenterX11Test : public ::testing::Test {
protected:
    HotkeyCenterX11Test()
    {
        center = std::make_unique<HotkeyCenter>(store, GlobalKeyGrabber::createDefault());
        center->handler = [this](HotkeyAction action) { pressed.push_back(action); };
    }

    bool pressedOnce(HotkeyAction action)
    {
        const bool arrived = TestSupport::waitUntil([&] { return !pressed.empty(); });
        // Comparing the whole list catches a doubled press as well as a wrong one; if nothing
        // arrives within the wait the answer is false.
        const bool right = arrived && pressed == std::vector<HotkeyAction> { action };
        pressed.clear();
        return right;
    }

    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    std::unique_ptr<HotkeyCenter> center;
    std::vector<HotkeyAction> pressed;
};

TEST_F(HotkeyCenterX11Test, RegisteredHotkeyFiresOnARealKeyPressWhateverTheLockKeys)
{
    center->registerAll();
    ASSERT_TRUE(center->failed().isEmpty());

    xdotool({ "key", "super+4" });
    EXPECT_TRUE(pressedOnce(HotkeyAction::captureArea));
    xdotool({ "key", "super+alt+4" });
    EXPECT_TRUE(pressedOnce(HotkeyAction::captureScrolling));
    xdotool({ "key", "ctrl+super+c" });
    EXPECT_TRUE(pressedOnce(HotkeyAction::colorPicker));

    // Num Lock and Caps Lock are tried one at a time, each switched off again so that it cannot
    // change what later presses mean.
    xdotool({ "key", "Num_Lock" });
    xdotool({ "key", "super+shift+4" });
    EXPECT_TRUE(pressedOnce(HotkeyAction::repeatArea));
    xdotool({ "key", "Num_Lock" });
    xdotool({ "key", "Caps_Lock" });
    xdotool({ "key", "super+3" });
    EXPECT_TRUE(pressedOnce(HotkeyAction::ocr));
    xdotool({ "key", "Caps_Lock" });

    // Other modifiers make another combination.
    xdotool({ "key", "4", "ctrl+4", "super+ctrl+4" });
    // Three combinations that must do nothing share this one wait; the condition is never true, so
    // it runs its full 300 ms.
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(pressed.empty());
    EXPECT_GT(center->lastPressUptime, 0);
}

TEST_F(HotkeyCenterX11Test, ChangedOrTurnedOffCombinationFollowsTheSettings)
{
    center->registerAll();
    center->setCombo(KeyCombo(21, KeyCombo::control | KeyCombo::option), HotkeyAction::captureArea);
    // The old combination must be dead at once, though the centre had it before the change.
    xdotool({ "key", "super+4" });
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(pressed.empty());
    xdotool({ "key", "ctrl+alt+4" });
    EXPECT_TRUE(pressedOnce(HotkeyAction::captureArea));

    center->setPaused(true);
    xdotool({ "key", "ctrl+alt+4" });
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(HotkeyCenterX11Test, CombinationAnotherProgramHoldsLandsInFailed)
{
    // Held through a pointer so that destroying it midway can play the other program quitting.
    auto other = std::make_unique<TestDesktop::KeyGrabber>();
    ASSERT_TRUE(other->grab(keycodeC, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4));
    center->registerAll();
    EXPECT_EQ(center->failed(), QSet<HotkeyAction> { HotkeyAction::colorPicker });
    EXPECT_FALSE(center->isRegistered(HotkeyAction::colorPicker));
    EXPECT_TRUE(center->isRegistered(HotkeyAction::captureArea));
    xdotool({ "key", "ctrl+super+c" });
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(pressed.empty());

    // The other program quits; the next registration pass gets the combination.
    other.reset();
    center->registerAll();
    EXPECT_TRUE(center->failed().isEmpty());
    xdotool({ "key", "ctrl+super+c" });
    EXPECT_TRUE(pressedOnce(HotkeyAction::colorPicker));
}

TEST_F(HotkeyCenterX11Test, EscapeIsTakenFromEveryProgramOnlyWhileAnOwnerLives)
{
    TestDesktop::KeyGrabber other;
    ASSERT_TRUE(other.grab(keycodeEscape, 0));
    other.ungrab(keycodeEscape, 0);

    auto owner = std::make_unique<QObject>();
    int escapes = 0;
    center->pushEscape(owner.get(), [&] { ++escapes; });
    ASSERT_TRUE(center->isEscapeTaken());
    // A second connection is refused, which shows that the centre holds the key in the X server
    // and not just in its own records.
    EXPECT_FALSE(other.grab(keycodeEscape, 0));
    xdotool({ "key", "Escape" });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return escapes == 1; }));
    // Escape with Num Lock on is still Escape.
    xdotool({ "key", "Num_Lock", "Escape", "Num_Lock" });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return escapes == 2; }));

    // The owner goes away without giving Escape back: the key is free again all the same.
    owner.reset();
    EXPECT_FALSE(center->isEscapeTaken());
    EXPECT_TRUE(other.grab(keycodeEscape, 0));
    other.ungrab(keycodeEscape, 0);
    xdotool({ "key", "Escape" });
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(escapes, 2);
}

// What opens when a hotkey fires and takes the keyboard while the key is still held (the overlay,
// the text grab, the inspector), closed again before the next press.
enum class Owner { none, qtGrab, keyboardGrab };

// Plays the window that opens on a hotkey. open() is called from the handler while the keys are
// down, close() by the test before the next press; Owner::none makes open() do nothing, so one
// loop can serve every case.
class KeyboardOwner {
public:
    explicit KeyboardOwner(Owner kind)
        : kind(kind)
    {
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 300, 200);
    }
    void open()
    {
        if (kind == Owner::none)
            return;
        window.show();
        window.activateWindow();
        // X refuses to grab the keyboard for a window that is not yet viewable, so the grab waits
        // for exposure. windowHandle() is null until the native window exists.
        TestSupport::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        if (kind == Owner::qtGrab)
            window.grabKeyboard();
        else
            grabbed = X11KeyboardGrab::grab(window.winId());
    }
    void close()
    {
        // Each kind is released by the counterpart of the call that took it; hiding a window that
        // was never shown does nothing.
        if (kind == Owner::qtGrab)
            window.releaseKeyboard();
        if (kind == Owner::keyboardGrab)
            X11KeyboardGrab::release();
        window.hide();
    }
    Owner kind;
    QWidget window;
    // Result of the last X11KeyboardGrab::grab; it stays false for the other kinds.
    bool grabbed = false;
};

// Sets on this program's own connection whether a held key repeats as presses alone (on) or as
// release-and-press pairs (off).
void setDetectableAutoRepeat(bool on)
{
    xcb_connection_t* c = X11Connection::connection();
    ASSERT_TRUE(c);
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // XKB has to be started on a connection before its other requests work. Reading each reply
    // waits until the server has handled the request; replies are heap blocks the caller frees,
    // and free accepts a null one.
    free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    // The flag is named in the change mask and, when on, in the value too, so no other per-client
    // flag is touched.
    free(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0), nullptr));
}

// Presses held as people hold them, 150 ms each. A window of ours that takes the keyboard while the
// key is down gets its release; every press after it must still count.
TEST_F(HotkeyCenterX11Test, EveryHeldPressFiresWhicheverWindowTakesTheKeyboard)
{
    struct Row {
        const char* name;
        Owner owner;
        QStringList keys;
        HotkeyAction action;
    };
    const Row rows[] = {
        { "nothing takes the keyboard", Owner::none, { "super", "5" }, HotkeyAction::captureFullscreen },
        { "a window grabs it (overlay, card drag)", Owner::qtGrab, { "super", "4" },
            HotkeyAction::captureArea },
        { "the whole keyboard is held (inspector)", Owner::keyboardGrab, { "ctrl", "super", "c" },
            HotkeyAction::colorPicker },
    };
    center->registerAll();
    ASSERT_TRUE(center->failed().isEmpty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeyboardOwner owner(row.owner);
        // Set anew for each row because it refers to that row's owner. The press is recorded
        // before open(), which waits for the window.
        center->handler = [&](HotkeyAction action) {
            pressed.push_back(action);
            owner.open();
        };
        int fired = 0;
        for (int press = 0; press < 8; ++press) {
            ASSERT_TRUE(TestDesktop::holdKeys(row.keys));
            if (pressedOnce(row.action))
                ++fired;
            // Without this check a failed grab would go unnoticed, and the row would prove no more
            // than the first one.
            if (row.owner == Owner::keyboardGrab) {
                EXPECT_TRUE(owner.grabbed);
            }
            owner.close();
            TestSupport::waitUntil([] { return false; }, 100ms);
        }
        // Counted over eight presses rather than stopped at the first miss, so a failure shows how
        // many were lost.
        EXPECT_EQ(fired, 8);
    }
}

// A key held for a second repeats (the server's auto-repeat is on): one press, whichever way the
// server marks the repeats for this client.
TEST_F(HotkeyCenterX11Test, AKeyHeldForASecondFiresOnce)
{
    for (const bool detectable : { false, true }) {
        SCOPED_TRACE(detectable ? "repeats as presses alone" : "repeats as release-and-press pairs");
        setDetectableAutoRepeat(detectable);
        // The repeat flag is set before this centre is built. The assignment destroys the old
        // centre before registerAll asks for the same keys.
        center = std::make_unique<HotkeyCenter>(store, GlobalKeyGrabber::createDefault());
        center->handler = [this](HotkeyAction action) { pressed.push_back(action); };
        center->registerAll();
        for (const Owner kind : { Owner::none, Owner::qtGrab }) {
            SCOPED_TRACE(kind == Owner::none ? "nothing takes the keyboard" : "a window grabs it");
            KeyboardOwner owner(kind);
            center->handler = [&](HotkeyAction action) {
                pressed.push_back(action);
                owner.open();
            };
            ASSERT_TRUE(TestDesktop::holdKeys({ "super", "4" }, 1000ms));
            TestSupport::waitUntil([] { return false; }, 300ms);
            // Repeats would add further entries, so the exact list proves a single press.
            EXPECT_EQ(pressed, std::vector<HotkeyAction> { HotkeyAction::captureArea });
            pressed.clear();
            owner.close();
            // And the next press still counts.
            ASSERT_TRUE(TestDesktop::holdKeys({ "super", "4" }));
            EXPECT_TRUE(pressedOnce(HotkeyAction::captureArea));
            owner.close();
        }
    }
    // The flag belongs to the connection, not to the centre, and would otherwise stay on for later
    // tests.
    setDetectableAutoRepeat(false);
}

TEST(KeyNamesX11Test, KeysAreNamedByTheFirstLatinLayout)
{
    // The destructor brings the US layout back on early returns too.
    struct Guard {
        ~Guard() { QProcess::execute(QStringLiteral("setxkbmap"), { "us" }); }
    } restore;
    setLayout({ "us" });
    ASSERT_TRUE(TestSupport::waitUntil([] { return KeyCombo::keyName(16) == QStringLiteral("Y"); }));
    struct Row {
        quint32 key;
        const char* name;
    };
    const Row us[]
        = { { 0, "A" }, { 21, "4" }, { 29, "0" }, { 50, "`" }, { 27, "-" }, { 49, "Space" }, { 8, "C" } };
    for (const Row& row : us) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KeyCombo::keyName(row.key).toStdString(), row.name);
    }
    EXPECT_EQ(
        KeyCombo(21, KeyCombo::shift | KeyCombo::command).displayString(), QStringLiteral("Meta+Shift+4"));

    // German: the keys in the places of Y and Z swap their letters.
    setLayout({ "de" });
    EXPECT_TRUE(TestSupport::waitUntil([] { return KeyCombo::keyName(16) == QStringLiteral("Z"); }));
    EXPECT_EQ(KeyCombo::keyName(6), QStringLiteral("Y"));
    EXPECT_EQ(KeyCombo::keyName(41), QStringLiteral("Ö"));

    // A Russian layout listed first still shows the Latin names of the second layout.
    setLayout({ "-layout", "ru,us" });
    EXPECT_TRUE(TestSupport::waitUntil([] { return KeyCombo::keyName(16) == QStringLiteral("Y"); }));
    EXPECT_EQ(KeyCombo::keyName(0), QStringLiteral("A"));
}

} // namespace
