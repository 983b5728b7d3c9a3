#pragma once

#include "X11WindowList.h"

#include <QList>
#include <QRegion>
#include <QSet>
#include <QString>

#include <functional>

// What windows taken off the screen for a grab uncover, and the wait until the windows behind
// have drawn it again, so that the grab shows them and not what was there before.
namespace X11RepaintWait {

// Takes windows off the screen with `takeOff` (main thread) and leaves the wait for what they
// uncovered to the next grab. A wait still pending (the overlay just closed, and now the grab hides
// our windows) watches this area too. `desktop`: the windows front to back; `onTop`: what leaving
// windows outside the window manager's list (the overlay, above them all) covered; `what`: for the
// log.
void uncover(const QList<X11WindowList::DesktopWindow>& desktop, const QSet<quint64>& leaving,
    const QRegion& onTop, const std::function<void()>& takeOff, const QString& what);

// Waits (any thread, never the main one) until the area the latest uncover() left has been drawn
// again, at most 100 ms after it. What was waited for, for the log; empty when nothing left the
// screen within that time since the last wait.
QString wait();

} // namespace X11RepaintWait
