// Global hotkeys against a real X server: presses come from xdotool (XTest), and "another program"
// is a second X connection of this test.
#include "KivKit/HotkeyCenter.h"
#include "Platform/GlobalKeyGrabber.h"
#include "Platform/UserDefaults.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace std::chrono_literals;

// X key codes of the test keyboard (evdev + 8).
constexpr uint8_t keycodeC = 54, keycodeEscape = 9;

// Blocks until xdotool has exited, so its key events are sent by the time this returns. The result
// is the exit code, or negative if the program cannot start or crashes. A failed ASSERT leaves
// only this helper: the test itself runs on with the failure recorded.
void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << arguments.join(' ').toStdString();
}

// Changes the layout of the whole X server, not of this program alone, so a test that calls it has
// to put the layout back.
void setLayout(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), arguments), 0)
        << arguments.join(' ').toStdString();
}

// Each test gets a settings file in its own temporary directory, so it starts from the default
// combinations.
class HotkeyCenterX11Test : public ::testing::Test {
protected:
    HotkeyCenterX11Test()
    {
        center = std::make_unique<HotkeyCenter>(store, GlobalKeyGrabber::createDefault());
        center->handler = [this](HotkeyAction action) { pressed.push_back(action); };
    }

    // Waits for the first press, then demands that the list holds this action and nothing else.
    // The list is emptied either way, so a wrong press does not spoil the next check.
    bool pressedOnce(HotkeyAction action)
    {
        const bool arrived = TestSupport::waitUntil([&] { return !pressed.empty(); });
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

    // X matches the lock modifiers of a key grab exactly, so a grab for Super+Shift+4 alone would
    // miss this press. The lock is switched off again afterwards because its state lives in the
    // server.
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
    // The condition never holds, so this is a plain 300 ms wait in which a wrong press could still
    // arrive.
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(pressed.empty());
    EXPECT_GT(center->lastPressUptime, 0);
}

TEST_F(HotkeyCenterX11Test, ChangedOrTurnedOffCombinationFollowsTheSettings)
{
    center->registerAll();
    // No further registration call is needed: the change drops the old grab and takes the new one.
    // Key 21 is the one that types 4.
    center->setCombo(KeyCombo(21, KeyCombo::control | KeyCombo::option), HotkeyAction::captureArea);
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
    auto other = std::make_unique<TestDesktop::KeyGrabber>();
    // Taken before the centre registers, since X refuses a second client the same key with the
    // same modifiers.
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
    // Taking and releasing Escape first shows that it was free, so the refusal below can be put
    // down to the centre's grab.
    ASSERT_TRUE(other.grab(keycodeEscape, 0));
    other.ungrab(keycodeEscape, 0);

    auto owner = std::make_unique<QObject>();
    int escapes = 0;
    center->pushEscape(owner.get(), [&] { ++escapes; });
    ASSERT_TRUE(center->isEscapeTaken());
    EXPECT_FALSE(other.grab(keycodeEscape, 0));
    xdotool({ "key", "Escape" });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return escapes == 1; }));
    // Escape with Num Lock on is still Escape.
    xdotool({ "key", "Num_Lock", "Escape", "Num_Lock" });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return escapes == 2; }));

    // The owner goes away without giving Escape back: the key is free again all the same.
    owner.reset();
    // Checked straight after the destruction, with no waiting: the release has to happen as the
    // owner is destroyed.
    EXPECT_FALSE(center->isEscapeTaken());
    EXPECT_TRUE(other.grab(keycodeEscape, 0));
    other.ungrab(keycodeEscape, 0);
    xdotool({ "key", "Escape" });
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(escapes, 2);
}

TEST(KeyNamesX11Test, KeysAreNamedByTheFirstLatinLayout)
{
    // Puts the US layout back even when an ASSERT returns early.
    struct Guard {
        ~Guard() { QProcess::execute(QStringLiteral("setxkbmap"), { "us" }); }
    } restore;
    setLayout({ "us" });
    // The server announces a new layout by an event, so the name is polled; key 16 tells the
    // layouts apart.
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
    // The text puts Meta before Shift, whatever the order in the expression.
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
