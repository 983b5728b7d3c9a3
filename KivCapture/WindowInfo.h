#pragma once

#include "KivCapture/ScreenSource.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// One window that can be picked or captured. Window lists are front to back.
struct WindowInfo {
    quint32 id = 0; // the X window of the client
    QRectF frame; // top-left coordinates, points, with the window manager's decoration
    qint32 pid = 0;
    std::optional<QString> owner;
    std::optional<QString> bundleID;
    std::optional<QString> title; // the user's data: never logged
};

// Member by member; frames compare exactly.
bool operator==(const WindowInfo& a, const WindowInfo& b);
inline bool operator!=(const WindowInfo& a, const WindowInfo& b)
{
    return !(a == b);
}

// What the window system knows of a running process.
struct RunningApplication {
    std::optional<QString> localizedName;
    std::optional<QString> bundleIdentifier;
};
using RunningApplicationLookup = std::function<std::optional<RunningApplication>(qint64 pid)>;

// The capturable windows of the desktop's window list: ordinary windows (layer 0) of other
// processes, at least 40 × 40 points, not nearly transparent, and not untitled screen-sized
// backdrops. Main thread.
QList<WindowInfo> listOnScreenWindows();
// The same over given inputs: the list front to back, the screens' sizes, this process's id and
// the running applications (each looked up at most once per call). Pure apart from the lookup.
QList<WindowInfo> listOnScreenWindows(const QList<RawWindowEntry>& entries, const QList<QSizeF>& screenSizes,
    qint64 ownPID, const RunningApplicationLookup& lookup);

// The capturable windows of a shareable content, ordered by the desktop's window list: windows it
// knows first, front to back, the others after them in the content's order. Pure.
QList<WindowInfo> listShareableWindows(
    const ShareableContent& content, const QList<RawWindowEntry>& windowList, qint64 ownPID);

// The first window of the list whose frame contains the point (minimum edges inside, maximum edges
// outside); on a front-to-back list the topmost window under the point. Pure.
std::optional<WindowInfo> windowAtPoint(const QList<WindowInfo>& windows, const QPointF& point);
