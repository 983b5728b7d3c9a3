#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"
#include "KivShell/Settings/SettingsPage.h"

#include <QList>

class HotkeyCenter;
class KeyCap;
class QLabel;
class ShortcutRecorder;

// The Shortcuts page: one row per global shortcut with its key cap (a click records a new
// combination), the editor's fixed upload keys, and Restore defaults. The page owns its recorder:
// leaving the page or hiding the window ends a recording and gives the hotkeys back.
class ShortcutSettingsView : public SettingsPage {
    Q_OBJECT
public:
    // Over HotkeyCenter::shared() when `center` is null.
    explicit ShortcutSettingsView(HotkeyCenter* center = nullptr, QWidget* parent = nullptr);
    ~ShortcutSettingsView() override;

    ShortcutRecorder& recorder() { return *rec; }
    // The key cap and the line under the row of an action.
    KeyCap* keyCap(HotkeyAction action) const;
    QLabel* rowNote(HotkeyAction action) const;
    // Every action back to its default combination (the Restore defaults button).
    void restoreDefaults();

    // The page's title of an action's row.
    static QString rowTitle(HotkeyAction action);
    static const QList<HotkeyAction>& mainActions();
    static const QList<HotkeyAction>& moreActions();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    struct Row {
        HotkeyAction action;
        KeyCap* cap;
        QLabel* note;
    };
    QWidget* buildRow(HotkeyAction action);
    void refresh();

    HotkeyCenter& center;
    ShortcutRecorder* rec;
    QList<Row> rows;
};
