#pragma once

#include <QSet>
#include <QWindow>

class QWidget;

#include <functional>

// A grab of the X root window shows whatever is on screen, this application's own windows too.
// Windows that must stay out of a capture are therefore hidden for the moment of the grab and
// shown again afterwards. Main thread only.
namespace X11OwnWindows {

// Marks a window that must never appear in a capture (the Home window, onboarding…): it is hidden
// for every grab, also for grabs that leave the application's other windows in.
void setExcludedFromCapture(QWindow* window, bool excluded);
bool isExcludedFromCapture(const QWindow* window);

// Hides the marked windows, or every visible window of the application when `allOwnWindows`,
// except the windows listed in `keep` and the tray icon. Calls nest: the windows come back with
// the last restore(), in their old places among the other programs' windows and without taking
// the focus. Whether anything was hidden; then waitForRepaint() before reading the screen.
bool hide(bool allOwnWindows, const QSet<WId>& keep = {});
void restore();

// Someone else decides from now on when `widget` shows (the overlay takes a pooled window that a
// grab hid as its ghost): a restore() or the end of a hold leaves it as it is.
void forget(const QWidget* widget);

// Takes the overlay's windows off the screen with `takeOff` (they cover every other window, outside
// the window manager's list): a grab soon after waits in waitForRepaint() until the windows they
// covered have drawn that area again.
void takeOffOverlay(const QList<WId>& windows, const std::function<void()>& takeOff);

// Waits (any thread, never the main one: windows of ours may be among those that draw) until the
// windows that the latest hide() or takeOffOverlay() uncovered have drawn that area again, at most
// 100 ms after it. What was waited for, for the log; empty when nothing left the screen within
// that time since the last wait.
QString waitForRepaint();

// While the selection overlay is up (from the freeze before it to its close), windows a grab hid
// stay hidden: shown again they would map above the overlay, over the frozen screen the user
// selects on. Holds nest; the windows come back when the last one ends. A HiddenHold holds for
// its lifetime.
void holdHidden();
void releaseHidden();
bool isHoldingHidden();

class HiddenHold {
public:
    HiddenHold() { holdHidden(); }
    ~HiddenHold() { releaseHidden(); }
    HiddenHold(const HiddenHold&) = delete;
    HiddenHold& operator=(const HiddenHold&) = delete;
};

// How many windows are hidden now.
int hiddenCount();

// A grab is under way from beginGrab() to endGrab() (calls nest). A window marked as never
// captured that is about to be shown meanwhile (a toast that arrives during the grab) waits:
// deferShow() takes it and shows it when the last grab has ended.
void beginGrab();
void endGrab();
bool isGrabbing();
void deferShow(QWidget* widget);

} // namespace X11OwnWindows
