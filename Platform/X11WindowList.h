#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <optional>

// The managed windows of the desktop with what capture code needs of each, read in one pipelined
// pass over the window manager's EWMH properties. Blocking round trips: any thread. Titles are the
// user's data and are never written to a log.
namespace X11WindowList {

struct DesktopWindow {
    quint64 window = 0; // the client window
    // Root-window pixels, with the decoration the window manager draws (_NET_FRAME_EXTENTS).
    QRect frame;
    QRect client; // root-window pixels of the window alone, which its program draws
    bool viewable = false; // mapped, and every ancestor too
    bool hidden = false; // minimised (_NET_WM_STATE_HIDDEN)
    bool onCurrentDesktop = true; // its desktop is the current one, or it shows on all of them
    QList<QByteArray> types; // _NET_WM_WINDOW_TYPE atom names, most specific first
    std::optional<qint64> pid; // _NET_WM_PID, else the process of the local client that made it
    std::optional<QString> title; // _NET_WM_NAME, else WM_NAME
    std::optional<QString> className; // WM_CLASS class ("Firefox")
    std::optional<QString> instance; // WM_CLASS instance ("firefox")
    std::optional<double> opacity; // _NET_WM_WINDOW_OPACITY as 0 … 1
};

// The managed windows front to back (_NET_CLIENT_LIST_STACKING, topmost first); empty without an
// X server or a window manager that publishes the list.
QList<DesktopWindow> windows();

// The frame of one window (root pixels, decoration included); none when it is gone.
std::optional<QRect> frameOf(quint64 window);

} // namespace X11WindowList
