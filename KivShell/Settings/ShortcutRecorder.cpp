/*
 * Records a new key combination for one hotkey action. start() pauses the hotkey centre, takes the
 * keyboard and installs an event filter on the application. The filter turns each key press into a
 * key code and modifier bits through pressOf and passes them to handleKey, which clears, cancels,
 * refuses or stores. A refusal leaves the recording running with a message; the other outcomes go
 * through stop(), which undoes what start() set up. Recording is active exactly while
 * recordingAction holds a value.
 */
#include "KivShell/Settings/ShortcutRecorder.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "Platform/KeyPositions.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace ShortcutRecorderLocal {

// These codes use the numbering that KeyPositions::virtualKey returns, not Qt::Key values.
constexpr quint32 deleteKey = 51;
constexpr quint32 forwardDeleteKey = 117;
constexpr quint32 escapeKey = 53;
// F1…F12, the only keys that may stand without a modifier.
constexpr std::array<quint32, 12> functionKeys { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };

// pressOf drops these keys, so that holding Ctrl on the way to Ctrl+K is not judged as a press of
// its own.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// The window a key event addressed to `watched` belongs to.
QWindow* windowOf(QObject* watched)
{
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window;
    // The window handle belongs to the top-level widget. It is null until that widget has a native
    // window, and eventFilter then lets the key through.
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window()->windowHandle();
    return nullptr;
}

} // namespace ShortcutRecorderLocal

ShortcutRecorder::ShortcutRecorder(HotkeyCenter* hotkeys, QObject* parent)
    : QObject(parent)
    , beep([] { QApplication::beep(); })
    , center(hotkeys ? *hotkeys : HotkeyCenter::shared())
{
    // Counts every change notice, whether or not it came from this recorder, so that listeners can
    // refresh what they show.
    NotificationCenter::defaultCenter().observe(KivHotkeysDidChange, this, [this](const QVariant&) {
        ++revisionCount;
        emit revisionChanged(revisionCount);
    });
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Without this, an object destroyed while recording would leave the centre paused and the
    // keyboard taken.
    stop();
}

void ShortcutRecorder::start(HotkeyAction action)
{
    // Ends a recording that is still running for another action, which also releases its window
    // before a new one is taken.
    stop();
    recordingAction = action;
    lastMessage.reset();
    // Paused, every combination is given back and nothing registers them again while recording.
    center.setPaused(true);
    keyWindow = QGuiApplication::focusWindow();
    // Kept apart from keyWindow, which turns null if its window is destroyed. Thanks to this flag,
    // such a recording ends at the next key instead of taking keys from any window.
    hadKeyWindow = !keyWindow.isNull();
    // The keyboard is taken for the window while recording, so that a combination the window
    // manager or another program grabs still reaches us and can be judged (and flagged).
    if (keyWindow)
        keyWindow->setKeyboardGrabEnabled(true);
    qApp->installEventFilter(this);
    monitoring = true;
    // Watched only if a window had the focus at the start. Otherwise the first window to gain it
    // would differ from the null keyWindow and end the recording at once.
    if (hadKeyWindow)
        resignObserver
            = connect(qApp, &QGuiApplication::focusWindowChanged, this, &ShortcutRecorder::focusMoved);
    emit changed();
}

void ShortcutRecorder::stop()
{
    // Each step checks its own state, so stop() may be called at any time and more than once. Only
    // a call that ends a recording unpauses the centre and emits `changed`.
    if (monitoring) {
        qApp->removeEventFilter(this);
        monitoring = false;
    }
    if (resignObserver) {
        disconnect(resignObserver);
        resignObserver = {};
    }
    if (keyWindow)
        keyWindow->setKeyboardGrabEnabled(false);
    keyWindow.clear();
    hadKeyWindow = false;
    if (!recordingAction)
        return;
    // Reset before the two calls below, so that whoever reacts to them no longer sees a recording.
    recordingAction.reset();
    // Unpausing registers every combination again.
    center.setPaused(false);
    emit changed();
}

void ShortcutRecorder::clearMessage()
{
    setMessage(std::nullopt);
}

void ShortcutRecorder::setMessage(std::optional<Message> message)
{
    // Repeating the same mistake beeps again in handleKey but emits no second `changed`.
    if (message == lastMessage)
        return;
    lastMessage = std::move(message);
    emit changed();
}

void ShortcutRecorder::focusMoved(QWindow* window)
{
    // A null window counts too: when the whole application loses the focus, the recording ends.
    if (recordingAction && window != keyWindow)
        stop();
}

void ShortcutRecorder::handleKey(quint32 keyCode, quint64 modifiers, HotkeyAction action)
{
    using namespace ShortcutRecorderLocal;
    // Bits outside the mask are dropped, so they cannot pass for a modifier in the tests below.
    const quint64 mods = modifiers & KeyCombo::modifierMask;
    // Only the bare key clears the combination. Ctrl+Delete has a modifier and is treated as a
    // combination to record, and the same goes for Escape below.
    if (mods == 0 && (keyCode == deleteKey || keyCode == forwardDeleteKey)) {
        stop();
        center.setCombo(std::nullopt, action);
        return;
    }
    if (mods == 0 && keyCode == escapeKey) {
        stop();
        return;
    }
    // A bare letter is refused here, while a bare F5 goes on to the conflict check.
    if (mods == 0 && std::find(functionKeys.begin(), functionKeys.end(), keyCode) == functionKeys.end()) {
        setMessage(Message { action, needsModifierText() });
        if (beep)
            beep();
        return;
    }
    const KeyCombo combo(keyCode, mods);
    if (const auto other = center.conflict(combo.keyCode, combo.modifiers, action)) {
        setMessage(Message { action, usedByText(*other) });
        if (beep)
            beep();
        return;
    }
    // The order matters: a paused centre registers nothing, so failed() could not tell whether the
    // new combination was refused. `action` is a copy and outlives the reset of recordingAction.
    stop();
    center.setCombo(combo, action);
    // Refused means another client holds the combination; that is all X tells.
    if (center.failed().contains(action))
        setMessage(Message { action, heldElsewhereText(combo.displayString()) });
}

std::optional<ShortcutRecorder::Press> ShortcutRecorder::pressOf(const QKeyEvent& event)
{
    if (ShortcutRecorderLocal::isModifierKey(event.key()) || event.nativeScanCode() < 8)
        return std::nullopt;
    // Scan codes under X start at 8, so 38 is looked up as 30; lower ones were refused above.
    // Going by position, a physical key gives the same code in every keyboard layout.
    const auto key = KeyPositions::virtualKey(static_cast<int>(event.nativeScanCode()) - 8);
    if (!key)
        return std::nullopt;
    const Qt::KeyboardModifiers held = event.modifiers();
    // Only these four modifiers are carried over: Ctrl+Shift gives the control and shift bits,
    // while the keypad flag, for one, is dropped.
    quint64 bits = 0;
    if (held & Qt::MetaModifier)
        bits |= KeyCombo::command;
    if (held & Qt::ControlModifier)
        bits |= KeyCombo::control;
    if (held & Qt::AltModifier)
        bits |= KeyCombo::option;
    if (held & Qt::ShiftModifier)
        bits |= KeyCombo::shift;
    return Press { *key, bits };
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    if (!recordingAction)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto press = pressOf(*key);
    // Lone modifiers and keys without a known position go on to their receiver, and the recording
    // continues.
    if (!press)
        return false;
    QWindow* window = ShortcutRecorderLocal::windowOf(watched);
    if (!window)
        return false;
    if (hadKeyWindow && window != keyWindow) {
        // A key for another window of the application: that window gets it, recording ends.
        stop();
        return false;
    }
    // Qt sends an override before the key press itself. Accepting it makes the key arrive as an
    // ordinary KeyPress, which is the event judged below.
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no shortcut of the window takes the combination being recorded.
        event->accept();
        return true;
    }
    // Repeats of a held key are swallowed without being judged; a refused key would otherwise beep
    // for as long as it is held.
    if (!key->isAutoRepeat())
        handleKey(press->keyCode, press->modifiers, *recordingAction);
    return true;
}

QString ShortcutRecorder::needsModifierText()
{
    return Lang::pick(QStringLiteral("Add at least one modifier (Meta, Alt, Ctrl, Shift)."),
        QStringLiteral("Cần ít nhất một phím bổ trợ (Meta, Alt, Ctrl, Shift)."));
}

QString ShortcutRecorder::usedByText(HotkeyAction other)
{
    const QString title = HotkeyActions::title(other);
    return Lang::pick(QStringLiteral("Already used by \u201C%1\u201D.").arg(title),
        QStringLiteral("Đã dùng cho \u201C%1\u201D.").arg(title));
}

QString ShortcutRecorder::heldElsewhereText(const QString& keys)
{
    return Lang::pick(QStringLiteral("Another app already holds %1.").arg(keys),
        QStringLiteral("App khác đang giữ %1.").arg(keys));
}
