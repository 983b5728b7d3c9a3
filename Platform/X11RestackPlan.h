#pragma once

#include <QList>
#include <QSet>

// Where windows of ours shown again after a grab belong among the other programs' windows, and
// how to get them there with the one request every window manager honours alike: raising a
// window to the top of its layer. (A request to go just above or below a given window is not
// honoured everywhere: openbox lowers such a window to the bottom or raises it to the top.)
namespace X11RestackPlan {

// `before`: the window manager's stacking when the first of ours went away, bottom to top; `now`:
// its stacking now, with or without ours; `ours`: the windows of ours shown again; `opened`: the
// windows of ours that came up meanwhile (the editor a capture opened), listed in `now` or still on
// their way. Each of ours goes just below the nearest window that was above it and still is, in
// their old order among themselves, and never above a window that came up meanwhile; the opened
// windows are what the user works in now and go on top.
QList<quint64> placed(const QList<quint64>& before, const QList<quint64>& now, const QSet<quint64>& ours,
    const QList<quint64>& opened);

// The windows to raise, lowest first, to turn `now` into `placed`: the bottom of `placed` that
// is already in order stays, everything above it is raised. Empty when all is in place.
QList<quint64> raises(const QList<quint64>& before, const QList<quint64>& now, const QSet<quint64>& ours,
    const QList<quint64>& opened);

} // namespace X11RestackPlan
