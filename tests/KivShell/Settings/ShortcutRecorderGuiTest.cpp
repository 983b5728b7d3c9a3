#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivShell/Settings/ShortcutRecorder.h"
#include "Platform/GlobalKeyGrabber.h"
#include "Platform/UserDefaults.h"

#include "TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Grabs in memory; combinations in `heldElsewhere` are refused as another program's.
class RecorderGrabber final : public GlobalKeyGrabber {
public:
    GrabResult grab(int id, quint32 key, Qt::KeyboardModifiers modifiers) override
    {
        ungrab(id);
        if (heldElsewhere.count({ key, modifiers.toInt() }))
            return GrabResult::heldElsewhere;
        grabs[id] = key;
        return GrabResult::taken;
    }
    void ungrab(int id) override { grabs.erase(id); }
    bool isGrabbed(int id) const override { return grabs.count(id) > 0; }
    bool isHeldElsewhere(quint32 key, Qt::KeyboardModifiers modifiers) override
    {
        return heldElsewhere.count({ key, modifiers.toInt() }) > 0;
    }

    std::map<int, quint32> grabs;
    std::set<std::pair<quint32, int>> heldElsewhere;
};

// X key codes (evdev + 8) of the keys the cases press.
constexpr quint32 xK = 45, xF5 = 71, xBackspace = 22, xDelete = 119, xEscape = 9, x5 = 14, x8 = 17;

class ShortcutRecorderGuiTest : public ::testing::Test {
protected:
    ShortcutRecorderGuiTest()
    {
        Lang::shared().setCurrent(AppLanguage::en);
        auto owned = std::make_unique<RecorderGrabber>();
        grabber = owned.get();
        center = std::make_unique<HotkeyCenter>(store, std::move(owned));
        center->registerAll();
        recorder = std::make_unique<ShortcutRecorder>(center.get());
        recorder->beep = [this] { ++beeps; };
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        TestSupport::waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); });
    }

    // Sends a real key press to `target`, as the X server would deliver it.
    bool press(QWidget& target, int key, Qt::KeyboardModifiers modifiers, quint32 xKeycode)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, xKeycode, 0, 0);
        QApplication::sendEvent(&target, &event);
        return event.isAccepted();
    }

    QString stored(HotkeyAction action) const
    {
        return store.stringValue(HotkeyCenter::storeKey(action)).value_or(QStringLiteral("<absent>"));
    }

    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    RecorderGrabber* grabber = nullptr;
    std::unique_ptr<HotkeyCenter> center;
    std::unique_ptr<ShortcutRecorder> recorder;
    int beeps = 0;
    QWidget window;
};

constexpr quint64 cmd = KeyCombo::command;
constexpr quint64 shift = KeyCombo::shift;

TEST_F(ShortcutRecorderGuiTest, DecisionsForRealKeyPresses)
{
    // The key names come from the X server's layout; this platform has none, so the keys of the
    // messages are checked against the one function that writes them.
    EXPECT_EQ(ShortcutRecorder::heldElsewhereText(QStringLiteral("Meta+Shift+8")),
        QStringLiteral("Another app already holds Meta+Shift+8."));
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 xKeycode;
        QString stored; // "<absent>": nothing stored
        bool stillRecording;
        QString message; // empty: none
        int beeps;
    };
    const QString needsModifier = QStringLiteral("Add at least one modifier (Meta, Alt, Ctrl, Shift).");
    const Case cases[] = {
        { "letter alone", Qt::Key_K, Qt::NoModifier, xK, QStringLiteral("<absent>"), true, needsModifier, 1 },
        { "F5 alone", Qt::Key_F5, Qt::NoModifier, xF5, QStringLiteral("96:0"), false, {}, 0 },
        { "Backspace alone turns it off", Qt::Key_Backspace, Qt::NoModifier, xBackspace,
            QStringLiteral("none"), false, {}, 0 },
        { "Delete alone turns it off", Qt::Key_Delete, Qt::NoModifier, xDelete, QStringLiteral("none"), false,
            {}, 0 },
        { "Escape alone cancels", Qt::Key_Escape, Qt::NoModifier, xEscape, QStringLiteral("<absent>"), false,
            {}, 0 },
        { "Meta+Backspace is a combination", Qt::Key_Backspace, Qt::MetaModifier, xBackspace,
            QStringLiteral("51:%1").arg(cmd), false, {}, 0 },
        { "Meta+Escape is a combination", Qt::Key_Escape, Qt::MetaModifier, xEscape,
            QStringLiteral("53:%1").arg(cmd), false, {}, 0 },
        { "another action's combination", Qt::Key_5, Qt::MetaModifier, x5, QStringLiteral("<absent>"), true,
            QStringLiteral("Already used by \u201CCapture full screen\u201D."), 1 },
        // No fixed list: a combination nobody holds is taken without a warning.
        { "free combination", Qt::Key_Percent, Qt::MetaModifier | Qt::ShiftModifier, x5,
            QStringLiteral("23:%1").arg(cmd | shift), false, {}, 0 },
        { "held by another program", Qt::Key_Asterisk, Qt::MetaModifier | Qt::ShiftModifier, x8,
            QStringLiteral("28:%1").arg(cmd | shift), false,
            ShortcutRecorder::heldElsewhereText(KeyCombo(28, cmd | shift).displayString()), 0 },
    };
    grabber->heldElsewhere.insert({ 28, (Qt::MetaModifier | Qt::ShiftModifier).toInt() });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.remove(HotkeyCenter::storeKey(HotkeyAction::captureArea));
        center->registerAll();
        beeps = 0;
        recorder->start(HotkeyAction::captureArea);
        EXPECT_TRUE(press(window, c.key, c.modifiers, c.xKeycode));
        EXPECT_EQ(stored(HotkeyAction::captureArea), c.stored);
        EXPECT_EQ(recorder->recording().has_value(), c.stillRecording);
        EXPECT_EQ(recorder->message() ? recorder->message()->text : QString(), c.message);
        if (recorder->message()) {
            EXPECT_EQ(recorder->message()->action, HotkeyAction::captureArea);
            EXPECT_TRUE(recorder->message()->isWarning);
        }
        EXPECT_EQ(beeps, c.beeps);
        // Every hotkey is held while recording is over, none while it goes on.
        EXPECT_EQ(grabber->grabs.empty(), c.stillRecording);
        recorder->stop();
        // The other action kept its combination.
        EXPECT_EQ(stored(HotkeyAction::captureFullscreen), QStringLiteral("<absent>"));
    }
    EXPECT_TRUE(center->failed().contains(HotkeyAction::captureArea));
}

TEST_F(ShortcutRecorderGuiTest, HotkeysArePausedExactlyWhileRecording)
{
    ASSERT_EQ(grabber->grabs.size(), 11u);
    recorder->start(HotkeyAction::ocr);
    EXPECT_TRUE(center->isPaused());
    EXPECT_TRUE(grabber->grabs.empty());
    // A second start moves the recording without a gap in which the hotkeys come back.
    recorder->start(HotkeyAction::search);
    EXPECT_EQ(recorder->recording(), HotkeyAction::search);
    EXPECT_TRUE(grabber->grabs.empty());
    recorder->stop();
    EXPECT_FALSE(center->isPaused());
    EXPECT_EQ(grabber->grabs.size(), 11u);
    recorder->stop(); // idle: nothing happens
    EXPECT_EQ(grabber->grabs.size(), 11u);

    // A recorder that goes away while recording gives the hotkeys back.
    recorder->start(HotkeyAction::ocr);
    recorder.reset();
    EXPECT_FALSE(center->isPaused());
    EXPECT_EQ(grabber->grabs.size(), 11u);
}

TEST_F(ShortcutRecorderGuiTest, OtherWindowsAndFocusEndTheRecording)
{
    QWidget other;
    other.resize(100, 100);
    other.show();

    recorder->start(HotkeyAction::captureArea);
    // A press in another window of the application reaches that window and ends the recording.
    EXPECT_FALSE(press(other, Qt::Key_F5, Qt::NoModifier, xF5));
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(stored(HotkeyAction::captureArea), QStringLiteral("<absent>"));
    EXPECT_EQ(grabber->grabs.size(), 11u);

    // Modifier keys alone are not a combination.
    recorder->start(HotkeyAction::captureArea);
    press(window, Qt::Key_Meta, Qt::MetaModifier, 133);
    EXPECT_TRUE(recorder->recording());
    EXPECT_FALSE(recorder->message());

    // The focus leaving the remembered window ends it too.
    other.activateWindow();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(grabber->grabs.size(), 11u);
}

TEST_F(ShortcutRecorderGuiTest, StartClearsTheMessageAndStopKeepsIt)
{
    recorder->start(HotkeyAction::captureArea);
    press(window, Qt::Key_K, Qt::NoModifier, xK);
    ASSERT_TRUE(recorder->message());
    recorder->stop();
    EXPECT_TRUE(recorder->message());
    recorder->start(HotkeyAction::ocr);
    EXPECT_FALSE(recorder->message());

    // The revision follows the registry's change notices.
    const int before = recorder->revision();
    center->setCombo(KeyCombo(1, cmd), HotkeyAction::search);
    TestSupport::drainMainQueue();
    EXPECT_GT(recorder->revision(), before);
}

} // namespace
