#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"
#include "KivKit/UI/SVGPiece.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;

// What the tiles need of the shortcut recorder of the Home window. Empty entries leave the key
// parts showing the shortcuts without changing them.
struct HomeShortcutEditing {
    struct Message {
        HotkeyAction action;
        QString text;
        bool warning = false;
    };
    std::function<std::optional<HotkeyAction>()> recording;
    std::function<std::optional<Message>()> message;
    std::function<void(HotkeyAction)> start;
    std::function<void()> stop;
    std::function<void()> clearMessage;
};

// One capture tile as it is drawn now.
struct HomeTileState {
    QString title;
    QList<SVGPiece> icon;
    HotkeyAction action;
    QString key; // empty: no shortcut
    bool enabled = true;
    bool recording = false;
    bool warning = false;
};

// The four capture tiles under Home's status block and the hint line under them. The upper part
// of a tile starts its capture after Home has left the screen; the lower part changes the
// shortcut in place.
class HomeCaptureTiles : public QWidget {
    Q_OBJECT
public:
    HomeCaptureTiles(HomeShortcutEditing editing, std::function<bool()> granted,
        std::function<void(std::function<void()>)> closeThenRun, QWidget* parent = nullptr);

    // The tiles in display order for the current shortcuts.
    static QList<HomeTileState> states(bool granted, std::optional<HotkeyAction> recording);
    // The hint line's text and whether it is a warning, the recorder's message first.
    struct Hint {
        QString text;
        enum class Tone { muted, warning, accent } tone = Tone::muted;
    };
    static Hint hint(
        const std::optional<HomeShortcutEditing::Message>& message, std::optional<HotkeyAction> recording);

    // Rebuilds the tiles with fresh shortcut texts and the hint (a permission, hotkey or recorder
    // change).
    void refresh();
    void toggleRecording(HotkeyAction action);
    void showAllShortcuts();
    QList<QWidget*> tiles() const;
    QString hintText() const;

private:
    HomeShortcutEditing editing;
    std::function<bool()> granted;
    std::function<void(std::function<void()>)> closeThenRun;
    QHBoxLayout* row = nullptr;
    QLabel* hintLabel = nullptr;
};
