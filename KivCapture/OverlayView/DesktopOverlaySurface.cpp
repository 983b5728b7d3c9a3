/*
 * Puts a session's pooled windows on screen and takes them off again. show fills three parallel
 * lists, where one index means the same screen as in the session's targets, and the other calls
 * look their window or view up there. Entries are guarded pointers, because a window can be
 * deleted while the surface still lists it. close hides everything, hands the roots back and
 * empties the lists, so count returns to 0.
 */
#include "KivCapture/OverlayView/DesktopOverlaySurface.h"

#include "KivCapture/OverlaySession.h"
#include "KivCapture/OverlayView/FrozenImageView.h"
#include "KivCapture/OverlayView/OverlayRoot.h"
#include "KivCapture/OverlayView/OverlayView.h"
#include "KivCapture/OverlayView/OverlayWindow.h"
#include "KivCapture/OverlayView/OverlayWindowPool.h"
#include "Platform/SystemUptime.h"
#include "Platform/X11Connection.h"
#include "Platform/X11OwnWindows.h"

#include <QApplication>

DesktopOverlaySurface::~DesktopOverlaySurface()
{
    // Covers a session that ends without closing; after an earlier close the lists are empty and
    // little is left to do.
    close();
}

std::array<double, 4> DesktopOverlaySurface::show(OverlaySession& session)
{
    // Taken before any window shows and kept until the end of close, so windows hidden for a grab
    // do not reappear over the overlay.
    if (!hold)
        hold = std::make_unique<X11OwnWindows::HiddenHold>();
    for (int i = 0; i < session.targets.size(); ++i) {
        const ScreenTarget& target = session.targets[i];
        auto* view = new OverlayView(session, i);
        OverlayWindow* window = OverlayWindowPool::pooledWindow(target);
        // The session shows this window and hides it at its close. A freeze may have hidden it
        // (as the ghost) under the capture's hold, which would show it again after the close.
        X11OwnWindows::forget(window);
        // A ghost was shown invisibly and let clicks through; a real overlay needs both undone.
        if (window->isGhost) {
            window->isGhost = false;
            window->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            window->setWindowOpacity(1.0);
        }
        OverlayRoot* root = OverlayWindowPool::attachRoot(window, target, target.frozen, view);
        windows.append(window);
        roots.append(root);
        views.append(view);
    }
    const double t0 = SystemUptime::seconds();
    // All windows are ordered front before any is painted, so t1 - t0 measures ordering alone and
    // t2 - t1 drawing alone.
    for (const QPointer<OverlayWindow>& window : std::as_const(windows)) {
        window->show();
        window->raise();
    }
    const double t1 = SystemUptime::seconds();
    // repaint draws at once, where update would wait for the event loop and fall outside the
    // measured time.
    for (const QPointer<OverlayWindow>& window : std::as_const(windows))
        window->repaint();
    const double t2 = SystemUptime::seconds();
    X11Connection::sync();
    const double t3 = SystemUptime::seconds();
    return { t0, t1, t2, t3 };
}

OverlayWindow* DesktopOverlaySurface::window(int index) const
{
    return index >= 0 && index < windows.size() ? windows[index].data() : nullptr;
}

OverlayView* DesktopOverlaySurface::view(int index) const
{
    return index >= 0 && index < views.size() ? views[index].data() : nullptr;
}

void DesktopOverlaySurface::setFrozenImage(int index, const std::optional<QImage>& image)
{
    if (index >= 0 && index < roots.size() && roots[index])
        roots[index]->frozenView()->setImage(image);
}

void DesktopOverlaySurface::invalidate(int index, const QRectF& rect)
{
    // Rounds outward to whole units, so no edge is missed: a span from 10.4 to 20.6 becomes 10 to
    // 21.
    if (OverlayView* v = view(index))
        v->update(rect.toAlignedRect());
}

void DesktopOverlaySurface::redraw(int index)
{
    if (OverlayView* v = view(index))
        v->update();
}

void DesktopOverlaySurface::makeKey(int index)
{
    OverlayWindow* w = window(index);
    OverlayView* v = view(index);
    if (!w || !v)
        return;
    // Remembered only when the window and view exist, so that activate can give the keyboard back
    // to the same screen.
    keyIndex = index;
    w->activateWindow();
    v->setFocus(Qt::OtherFocusReason);
    // Qt has one keyboard grabber at a time, so this also takes the grab from the previous
    // screen's view.
    v->grabKeyboard();
}

void DesktopOverlaySurface::activate()
{
    for (const QPointer<OverlayWindow>& window : std::as_const(windows)) {
        if (window)
            window->raise();
    }
    if (keyIndex >= 0)
        makeKey(keyIndex);
}

void DesktopOverlaySurface::setCrosshairCursor(bool)
{
    // Each view carries the crosshair; a hidden window shows no cursor of its own.
}

void DesktopOverlaySurface::close()
{
    if (windows.isEmpty()) {
        hold.reset();
        return;
    }
    QList<WId> shown;
    for (const QPointer<OverlayWindow>& window : std::as_const(windows)) {
        // Only visible windows are passed on; the lambda below still clears up the hidden ones.
        if (window && window->isVisible())
            shown.append(window->winId());
    }
    // The windows must be off the screen, and what they covered repainted, before anything grabs
    // it live: the grab waits for that.
    X11OwnWindows::takeOffOverlay(shown, [this] {
        // Each keyboard grab is released before its window hides. The lambda reads the three
        // lists, so they are cleared only after this call.
        for (int i = 0; i < windows.size(); ++i) {
            if (views[i])
                views[i]->releaseKeyboard();
            if (windows[i])
                windows[i]->hide();
            if (roots[i])
                roots[i]->recycle();
        }
    });
    windows.clear();
    roots.clear();
    views.clear();
    keyIndex = -1;
    // Let go last, once the overlay's own windows are hidden.
    hold.reset();
}
