#pragma once

#include "KivCapture/WindowInfo.h"
#include "KivKit/Shot/ShotContext.h"

#include <QList>
#include <QRectF>

#include <optional>

// The window a shot shows, which names it in the history, the search, bug reports and steps. The
// focused window is often not that one: an area or a scrolled page may lie in a window behind it.
namespace ShotLabel {

// The window that shows the most of `area` (global points) on a front-to-back list: each window
// counts only the part no window in front of it covers, and of equal parts the front one wins.
// None when no window of the list shows in the area. Pure.
std::optional<WindowInfo> windowUnderMostOf(const QList<WindowInfo>& windows, const QRectF& area);

// `context` named after `window`: its title, and its application in place of the focused one's
// unless it is the same application (whose identifier and version then stay: versions are known
// only of the focused application). Without a window (nothing but the desktop shows), the
// application and window are left out. Pure.
ShotContext labelled(ShotContext context, const std::optional<WindowInfo>& window);

} // namespace ShotLabel
