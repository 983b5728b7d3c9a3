#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class HotkeyCenter;
class QKeyEvent;
class QWindow;

// Records one new global shortcut at a time. While it records, every global hotkey is given back
// to the X server and the keyboard is held for the recording window, so the pressed combination
// reaches this application even when another program grabs it; the next key press in the
// window that had the focus when recording started is judged and, when accepted, stored through
// HotkeyCenter. Recording ends on an accepted, cancelled or cleared combination, on a key press in
// another window of the application, when the focus leaves the remembered window, or on stop();
// the hotkeys are registered again on every way back to idle. Main thread only.
class ShortcutRecorder : public QObject {
    Q_OBJECT
public:
    // The explanation shown under the row of `action`; every one the recorder makes is a warning.
    struct Message {
        HotkeyAction action;
        QString text;
        bool isWarning = true;
        bool operator==(const Message&) const = default;
    };

    // Over HotkeyCenter::shared() when `center` is null.
    explicit ShortcutRecorder(HotkeyCenter* center = nullptr, QObject* parent = nullptr);
    // Stops any recording, so the hotkeys are never left given back.
    ~ShortcutRecorder() override;

    std::optional<HotkeyAction> recording() const { return recordingAction; }
    const std::optional<Message>& message() const { return lastMessage; }
    // Raised by one on every "KivHotkeysDidChange"; lists of combinations rebuild on it.
    int revision() const { return revisionCount; }

    // Ends any recording, then records for `action` (clearing the message).
    void start(HotkeyAction action);
    // Ends any recording and registers the hotkeys again; the message stays. Safe when idle.
    void stop();
    // Takes the message away (Restore defaults does).
    void clearMessage();

    // The decision for one key press (a virtual key code and the four modifier bits of KeyCombo)
    // while recording `action`.
    void handleKey(quint32 keyCode, quint64 modifiers, HotkeyAction action);

    // The virtual key code and KeyCombo modifier bits of a key event: the key's place comes from
    // the X key code, Meta is command, Ctrl control, Alt option. None for a key without a place on
    // the keyboard table and for a press of a modifier key alone.
    struct Press {
        quint32 keyCode;
        quint64 modifiers;
    };
    static std::optional<Press> pressOf(const QKeyEvent& event);

    // The sound of a refused press; QApplication::beep unless replaced.
    std::function<void()> beep;

    // The texts of the refusals and warnings, in the current interface language.
    static QString needsModifierText();
    static QString usedByText(HotkeyAction other);
    static QString heldElsewhereText(const QString& keys);

signals:
    // `recording` or `message` changed.
    void changed();
    void revisionChanged(int revision);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMessage(std::optional<Message> message);
    void focusMoved(QWindow* window);

    HotkeyCenter& center;
    std::optional<HotkeyAction> recordingAction;
    std::optional<Message> lastMessage;
    int revisionCount = 0;
    bool monitoring = false;
    // The window that had the focus when recording started; none when there was none.
    QPointer<QWindow> keyWindow;
    bool hadKeyWindow = false;
    QMetaObject::Connection resignObserver;
};
