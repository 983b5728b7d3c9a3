#pragma once

#include "KivShell/Home/HomeCaptureTiles.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HomeModel;
class HotkeyCenter;
class HomeView;
class KitClock;
class QWidget;
class ShortcutRecorder;

// The one Home window of the process: built by the first show, hidden (never destroyed) when
// closed, shown again with its tab and position. It is never part of a capture. Main thread.
class HomeWindowController : public QObject {
    Q_OBJECT
public:
    static HomeWindowController& shared();
    static constexpr double closeDelaySeconds = 0.12;

    struct Options {
        std::unique_ptr<HomeModel> model; // empty: the application's
        KitClock* clock = nullptr; // empty: the real clock
        HomeShortcutEditing editing; // empty: the tiles record through a ShortcutRecorder
        HotkeyCenter* hotkeys = nullptr; // the recorder's; empty: the shared one
        std::function<void()> showPermissionHelp;
    };
    HomeWindowController();
    explicit HomeWindowController(Options options, QObject* parent = nullptr);
    ~HomeWindowController() override;

    // Shows Home; "shots" or "text" also selects that tab. Rotates the tip, then fills the lists
    // one main-loop turn later.
    void show(std::optional<QString> tab = std::nullopt);
    bool isVisible() const;
    void close();
    // Takes Home off the screen, then runs the action 0.12 s later, so that a capture never
    // freezes it.
    void closeThenRun(std::function<void()> action);
    // Builds a throw-away Home view and lays it out once, so that the first show is quick.
    static void prewarm();
    // The recorder hooks the tiles use (filled once the recorder exists).
    void setShortcutEditing(HomeShortcutEditing editing);

    HomeModel& model() const { return *homeModel; }
    QWidget* window() const { return homeWindow.data(); }
    HomeView* view() const { return homeView; }

private:
    void build();
    void useRecorder(HotkeyCenter* hotkeys);
    void windowWillClose();
    void applyAppearance();
    KitClock& clock() const;

    std::unique_ptr<HomeModel> homeModel;
    KitClock* clockOverride = nullptr;
    HomeShortcutEditing editing;
    // Present when the tiles record through it (no hooks were given).
    ShortcutRecorder* recorder = nullptr;
    std::function<void()> permissionHelp;
    QPointer<QWidget> homeWindow;
    HomeView* homeView = nullptr;
};
