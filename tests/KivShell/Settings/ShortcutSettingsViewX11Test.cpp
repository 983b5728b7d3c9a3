// The Shortcuts page against a real X server: the page's recorder with the real HotkeyCenter, key
// presses from xdotool, and "another program" as a second X connection of this test.
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivShell/Settings/KeyCap.h"
#include "KivShell/Settings/ShortcutRecorder.h"
#include "KivShell/Settings/ShortcutSettingsView.h"
#include "Platform/GlobalKeyGrabber.h"
#include "Platform/UserDefaults.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Blocks until xdotool has exited. A failed ASSERT in a helper returns from the helper only, so
// the calling test records the failure and carries on.
void shortcutsXdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << arguments.join(' ').toStdString();
}

// Joins a page to a centre with the platform's own key grabber and collects the fired actions in
// pressed. The page is declared after the centre whose pointer it holds, so it is destroyed before
// it.
class ShortcutSettingsViewX11Test : public ::testing::Test {
protected:
    ShortcutSettingsViewX11Test()
    {
        Lang::shared().setCurrent(AppLanguage::en);
        center = std::make_unique<HotkeyCenter>(store, GlobalKeyGrabber::createDefault());
        // Set before registerAll, so that no hotkey can fire while there is nothing to note it.
        center->handler = [this](HotkeyAction action) { pressed.push_back(action); };
        center->registerAll();
        page = std::make_unique<ShortcutSettingsView>(center.get());
        page->resize(560, 560);
        page->show();
        page->activateWindow();
        // Activation on X is asynchronous, and the recorder works with the focused window, so the
        // fixture waits for the focus before a test starts.
        TestSupport::waitUntil([&] { return QGuiApplication::focusWindow() == page->windowHandle(); });
    }

    // Waits for the first action, then requires the list to hold exactly that one: { captureArea,
    // search } fails for either. A second action counts only if it has arrived by the end of the
    // wait. The list is cleared on failure too, so the next check starts empty.
    bool firesOnly(HotkeyAction action)
    {
        const bool arrived = TestSupport::waitUntil([&] { return !pressed.empty(); });
        const bool right = arrived && pressed == std::vector<HotkeyAction> { action };
        pressed.clear();
        return right;
    }
    bool firesNothing()
    {
        // The condition is never true, so the wait lasts the full 300 ms and gives a stray hotkey
        // time to arrive.
        TestSupport::waitUntil([] { return false; }, 300ms);
        const bool none = pressed.empty();
        pressed.clear();
        return none;
    }
    // Clicks the key cap of the row and presses the keys on the keyboard.
    void record(HotkeyAction action, const char* keys)
    {
        page->keyCap(action)->click();
        ASSERT_EQ(page->recorder().recording(), action);
        // The pause must be in force before the keys are sent, or a combination that is already a
        // hotkey could fire instead of being recorded.
        ASSERT_TRUE(center->isPaused());
        // The option lifts modifiers that are still held down, which would otherwise end up in the
        // recorded combination.
        shortcutsXdotool({ "key", "--clearmodifiers", keys });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !page->recorder().recording(); }));
        // Lets the page catch up with the change notices before the caller reads its texts.
        TestSupport::drainMainQueue();
    }

    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    std::unique_ptr<HotkeyCenter> center;
    std::unique_ptr<ShortcutSettingsView> page;
    std::vector<HotkeyAction> pressed;
};

TEST_F(ShortcutSettingsViewX11Test, ARecordedCombinationIsStoredAndGrabbedAtOnce)
{
    // Proves that the default works first, so that its silence after the recording means
    // something.
    shortcutsXdotool({ "key", "super+4" });
    ASSERT_TRUE(firesOnly(HotkeyAction::captureArea));

    record(HotkeyAction::captureArea, "super+shift+7");
    // The value is key code, colon, modifier bits: 26 is the 7 key, and 1179648 = 1048576 + 131072
    // is command and shift together.
    EXPECT_EQ(store.stringValue(QStringLiteral("hotkey.captureArea")), QStringLiteral("26:1179648"));
    EXPECT_FALSE(center->isPaused());
    EXPECT_EQ(page->keyCap(HotkeyAction::captureArea)->text(), QStringLiteral("Meta+Shift+7"));
    EXPECT_FALSE(page->recorder().message());
    // Taking the new combination must also release the old one, hence a press of each.
    shortcutsXdotool({ "key", "super+4" });
    EXPECT_TRUE(firesNothing());
    shortcutsXdotool({ "key", "super+shift+7" });
    EXPECT_TRUE(firesOnly(HotkeyAction::captureArea));

    // Restore defaults takes every stored combination away.
    page->restoreDefaults();
    for (const QString& key : store.keys())
        EXPECT_FALSE(key.startsWith(QLatin1String("hotkey."))) << key.toStdString();
    shortcutsXdotool({ "key", "super+4" });
    EXPECT_TRUE(firesOnly(HotkeyAction::captureArea));
}

TEST_F(ShortcutSettingsViewX11Test, ACombinationAnotherProgramHoldsIsFlaggedUntilItIsFree)
{
    constexpr uint8_t keycode8 = 17;
    auto other = std::make_unique<TestDesktop::KeyGrabber>();
    // Shift with Mod4 is the same combination that xdotool sends as super+shift+8.
    ASSERT_TRUE(other->grab(keycode8, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4));

    // The recorder holds the keyboard, so the press reaches it despite the other program's grab.
    record(HotkeyAction::search, "super+shift+8");
    ASSERT_TRUE(page->recorder().message());
    EXPECT_EQ(page->recorder().message()->text, QStringLiteral("Another app already holds Meta+Shift+8."));
    EXPECT_EQ(page->rowNote(HotkeyAction::search)->text(),
        QStringLiteral("Another app already holds Meta+Shift+8."));
    EXPECT_TRUE(page->keyCap(HotkeyAction::search)->isWarning());
    // Recording ends normally although the grab fails; the centre lists the action as failed, and
    // the row warns.
    EXPECT_TRUE(center->failed().contains(HotkeyAction::search));

    // While that row records, its key cap is not a warning.
    page->keyCap(HotkeyAction::search)->click();
    EXPECT_FALSE(page->keyCap(HotkeyAction::search)->isWarning());
    EXPECT_TRUE(page->keyCap(HotkeyAction::search)->isHighlighted());
    page->recorder().stop();

    // Destroying the other client frees the combination, so recording the same keys again can
    // succeed and must clear the message and the warning.
    other.reset();
    record(HotkeyAction::search, "super+shift+8");
    EXPECT_FALSE(page->recorder().message());
    EXPECT_FALSE(center->failed().contains(HotkeyAction::search));
    EXPECT_FALSE(page->keyCap(HotkeyAction::search)->isWarning());
    shortcutsXdotool({ "key", "super+shift+8" });
    EXPECT_TRUE(firesOnly(HotkeyAction::search));
}

// Another copy of the program, or any other client, holds the combination when the centre
// registers: the page says which keys are held, and the centre takes them by itself once they are
// let go (no recording, no settings change).
TEST_F(ShortcutSettingsViewX11Test, AHeldCombinationIsNamedAndTakenOnceTheOtherProgramLetsGo)
{
    constexpr uint8_t keycode8 = 17;
    auto other = std::make_unique<TestDesktop::KeyGrabber>();
    ASSERT_TRUE(other->grab(keycode8, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4));
    // Set directly on the centre, so the note must come from the failed grab and not from a
    // recorder message. 28 is the centre's code for the key that X numbers 17.
    center->setCombo(KeyCombo(28, KeyCombo::shift | KeyCombo::command), HotkeyAction::search);
    TestSupport::drainMainQueue();
    ASSERT_TRUE(center->failed().contains(HotkeyAction::search));
    EXPECT_TRUE(center->isReserved(28, KeyCombo::shift | KeyCombo::command));
    EXPECT_FALSE(center->isReserved(21, KeyCombo::command)) << "the centre's own combination";
    // Asks whether the note would show along with its page, which does not depend on the page
    // being visible at this moment.
    EXPECT_TRUE(page->rowNote(HotkeyAction::search)->isVisibleTo(page.get()));
    EXPECT_EQ(page->rowNote(HotkeyAction::search)->text(),
        QStringLiteral("Another app already holds Meta+Shift+8."));
    EXPECT_TRUE(page->keyCap(HotkeyAction::search)->isWarning());
    // The whole note shows: the row grows to the lines it takes at the width it is given.
    {
        QLabel* note = page->rowNote(HotkeyAction::search);
        // A label that has just appeared gets its size only when the layout runs, so measuring at
        // once could read stale numbers.
        TestSupport::waitUntil([&] { return note->isVisible() && note->height() > 0; });
        const QFontMetrics metrics(note->font());
        EXPECT_GE(note->contentsRect().width(), metrics.horizontalAdvance(note->text()))
            << "a one-line note wraps while the row has room for it";
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    }

    other.reset();
    // The centre tries again on a timer; three intervals leave room for a release just after one
    // attempt and for a slow machine.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return center->isRegistered(HotkeyAction::search); },
        std::chrono::milliseconds(HotkeyCenter::retryIntervalMs * 3)));
    EXPECT_TRUE(center->failed().isEmpty());
    EXPECT_FALSE(center->isReserved(28, KeyCombo::shift | KeyCombo::command));
    // The page learns of the grab after the centre does, so this is waited for instead of checked
    // at once.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !page->keyCap(HotkeyAction::search)->isWarning(); }));
    EXPECT_FALSE(page->rowNote(HotkeyAction::search)->isVisibleTo(page.get()));
    ASSERT_TRUE(TestDesktop::holdKeys({ "super", "shift", "8" }));
    EXPECT_TRUE(firesOnly(HotkeyAction::search));
}

TEST_F(ShortcutSettingsViewX11Test, LeavingThePageWhileRecordingGrabsEveryHotkeyAgain)
{
    page->keyCap(HotkeyAction::ocr)->click();
    ASSERT_TRUE(center->isPaused());
    // This combination belongs to another action, so the recorder refuses it and goes on
    // recording, while the paused centre does not fire it either. The page is therefore still
    // recording when it is hidden.
    shortcutsXdotool({ "key", "super+4" });
    EXPECT_TRUE(firesNothing());
    page->hide();
    EXPECT_FALSE(center->isPaused());
    // An empty list means that no grab was refused when the hotkeys were taken back.
    EXPECT_TRUE(center->failed().isEmpty());
    shortcutsXdotool({ "key", "super+4" });
    EXPECT_TRUE(firesOnly(HotkeyAction::captureArea));
}

} // namespace
