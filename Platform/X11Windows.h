#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Other programs' windows as the window manager publishes them (EWMH), and the processes behind
// them (/proc). Blocking round trips to the X server: any thread. Titles are the user's data and
// are never written to a log.
namespace X11Windows {

// The desktop's active window (_NET_ACTIVE_WINDOW); none when no window is active or there is no
// X server.
std::optional<quint64> activeWindow();
// The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING).
QList<quint64> stackingOrder();

// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME; none when it has neither.
std::optional<QString> title(quint64 window);
// The process that owns the window (_NET_WM_PID); none when the window does not say.
std::optional<qint64> processID(quint64 window);

// WM_CLASS: the instance name ("firefox") and the class name ("Firefox").
struct WindowClass {
    QString instance;
    QString className;
};
std::optional<WindowClass> windowClass(quint64 window);

// The window of process `pid` that has the focus: the active window when it is theirs, else their
// topmost managed window; none when they have none.
std::optional<quint64> focusedWindow(qint64 pid);

// Asks the window manager to activate the window (a _NET_ACTIVE_WINDOW request as a pager sends
// it, which window managers honour without focus-stealing checks). False when it could not be sent.
bool activate(quint64 window);
// Asks the window manager to put the window just below `sibling` (or at the top without one), as
// a pager asks it (_NET_RESTACK_WINDOW). Not every window manager honours the sibling: openbox
// lowers the window below every other one of its layer. False when it could not be sent.
bool restackBelow(quint64 window, std::optional<quint64> sibling);
// Asks the window manager to raise the window to the top of its layer without activating it, as a
// pager asks it. False when it could not be sent.
bool raise(quint64 window);

// The program file of a running process (/proc/<pid>/exe); none when it cannot be read.
std::optional<QString> executablePath(qint64 pid);
// The process's own short name (/proc/<pid>/comm).
std::optional<QString> processName(qint64 pid);

} // namespace X11Windows
