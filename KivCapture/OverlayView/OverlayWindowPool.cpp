/*
 * Keeps overlay windows in one process-wide table keyed by display ID, and runs the ghost pre-show
 * through those same windows. A window is handed out only while its stored frame equals the
 * target's; otherwise a new one takes its place in the table. Content is attached separately, as
 * an OverlayRoot child that is reused when it still fits. The ghost path fills the table, attaches
 * roots to hidden windows, shows them almost transparent, and lets a timer undo each change made
 * to them.
 */
#include "KivCapture/OverlayView/OverlayWindowPool.h"

#include "KivCapture/ChromeModel.h"
#include "KivCapture/OverlayGeometry.h"
#include "KivCapture/OverlayHost.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/OverlayView/FrozenImageView.h"
#include "KivCapture/OverlayView/OverlayRoot.h"
#include "KivCapture/OverlayView/OverlayView.h"
#include "KivCapture/OverlayView/OverlayWindow.h"
#include "Platform/Log.h"
#include "Platform/SystemUptime.h"
#include "Platform/X11Pointer.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace OverlayWindowPoolLocal {

// The QPointer entries turn null when a window is destroyed elsewhere, so a lookup can find a key
// whose window is gone; callers test the pointer, not the key.
QHash<quint32, QPointer<OverlayWindow>>& pool()
{
    static QHash<quint32, QPointer<OverlayWindow>> windows;
    return windows;
}

OverlayWindow* makeWindow(const ScreenTarget& target)
{
    // The old window goes through deleteLater, so events already in progress for it can finish;
    // the insert below replaces its entry at once.
    if (const QPointer<OverlayWindow> old = pool().value(target.displayID))
        old->deleteLater();
    auto* window = new OverlayWindow(target.cgFrame, X11Pointer::compositorRunning());
    pool().insert(target.displayID, window);
    return window;
}

// Surfaces of the ghost's throw-away session: it is never begun, so it drives no window.
class NoSurface final : public OverlaySurface {
public:
    std::array<double, 4> show(OverlaySession&) override { return {}; }
    int count() const override { return 0; }
    void setFrozenImage(int, const std::optional<QImage>&) override { }
    void invalidate(int, const QRectF&) override { }
    void redraw(int) override { }
    void makeKey(int) override { }
    void activate() override { }
    void setCrosshairCursor(bool) override { }
    void close() override { }
};

// Undoes what showGhost did to each window. A window that has been destroyed, or whose isGhost
// flag was cleared in the meantime, is skipped, so an overlay that has taken it over is not
// hidden. Hiding comes before the opacity is restored, otherwise the ghost would flash up at full
// strength.
void endGhost(const QList<QPointer<OverlayWindow>>& windows, long long drawn, double start)
{
    int shown = 0;
    for (const QPointer<OverlayWindow>& window : windows) {
        if (!window || !window->isGhost)
            continue;
        window->hide();
        if (auto* root = window->findChild<OverlayRoot*>(QString(), Qt::FindDirectChildrenOnly))
            root->recycle();
        window->setWindowOpacity(1.0);
        window->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        window->isGhost = false;
        ++shown;
    }
    qCDebug(lcCapture, "overlay ghost shown on %lld display(s): drawn %lld ms, total %lld ms",
        static_cast<long long>(windows.size()), drawn,
        static_cast<long long>((SystemUptime::seconds() - start) * 1000));
}

GhostFacts& ghostFacts()
{
    static GhostFacts facts = GhostFacts::standard();
    return facts;
}

} // namespace OverlayWindowPoolLocal

using namespace OverlayWindowPoolLocal;

namespace OverlayWindowPool {

void prepare()
{
    for (const ScreenTarget& target : ScreenTarget::all()) {
        const QPointer<OverlayWindow> window = pool().value(target.displayID);
        if (!window || window->poolFrame != target.cgFrame)
            makeWindow(target);
    }
}

OverlayWindow* pooledWindow(const ScreenTarget& target)
{
    const QPointer<OverlayWindow> window = pool().value(target.displayID);
    if (window && window->poolFrame == target.cgFrame)
        return window;
    return makeWindow(target);
}

OverlayRoot* attachRoot(
    OverlayWindow* window, const ScreenTarget& target, const std::optional<QImage>& image, OverlayView* view)
{
    auto* root = window->findChild<OverlayRoot*>(QString(), Qt::FindDirectChildrenOnly);
    // The old root is kept only if size and display both match. For a frame that moves but keeps
    // its size, pooledWindow makes a new window, which has no root yet.
    if (root && root->size() == target.cgFrame.size().toSize() && root->screenID == target.displayID) {
        root->insertView(view);
        root->frozenView()->setImage(image);
        root->applyHintSetting();
        root->relayout();
        return root;
    }
    if (root)
        root->deleteLater();
    // The root fills the window, so its rectangle starts at (0, 0) whatever the frame's position
    // on the desktop.
    root = new OverlayRoot(image, view, ChromeModel::shared(), target.screen,
        QRect(QPoint(0, 0), target.cgFrame.size().toSize()), window);
    root->screenID = target.displayID;
    root->show();
    return root;
}

void drain()
{
    for (const QPointer<OverlayWindow>& window : std::as_const(pool())) {
        if (!window)
            continue;
        window->hide();
        window->deleteLater();
    }
    pool().clear();
    ChromeModel::shared().layoutObservers.clear();
}

int size()
{
    return static_cast<int>(pool().size());
}

void setGhostFacts(GhostFacts facts)
{
    ghostFacts() = std::move(facts);
}

std::optional<QString> ghostSkipReason()
{
    return ghostFacts().skipReason();
}

void showGhost(double minAge)
{
    const double now = SystemUptime::seconds();
    // With minAge 60 and an overlay shown 20 seconds ago, this returns before touching the pool.
    if (now - OverlayHost::lastShownAt() < minAge)
        return;
    if (const std::optional<QString> reason = ghostSkipReason()) {
        // Even a skipped ghost makes the windows, so the next real overlay does not have to create
        // them.
        prepare();
        qCDebug(lcCapture, "overlay ghost skipped: %s", qPrintable(*reason));
        return;
    }
    OverlayHost::noteShown(now);
    prepare();
    QList<ScreenTarget> targets;
    for (const ScreenTarget& target : ScreenTarget::all()) {
        const QPointer<OverlayWindow> window = pool().value(target.displayID);
        // A visible window is in use, so it gets no ghost and keeps its opacity and mouse
        // handling.
        if (window && !window->isVisible())
            targets.append(target);
    }
    if (targets.isEmpty())
        return;
    ChromeModel& chrome = ChromeModel::shared();
    auto ghost = std::make_shared<OverlaySession>(
        targets, OverlayPurpose::image(CaptureMode::area), chrome, true, [](const OverlayOutcome&) {},
        OverlaySession::Services::standard(), std::make_unique<NoSurface>());
    chrome.reset(OverlayPurpose::image(CaptureMode::area), false);
    // The shared chrome model outlives this session. A strong pointer in its callback would keep
    // the session alive; with the weak one the callback does nothing once the session is gone.
    const std::weak_ptr<OverlaySession> weak = ghost;
    chrome.onPill = [weak](ChromeModel::Pill pill) {
        if (const auto session = weak.lock())
            session->handlePill(pill);
    };
    QList<QPointer<OverlayWindow>> windows;
    for (int i = 0; i < targets.size(); ++i) {
        OverlayWindow* window = pool().value(targets[i].displayID);
        window->isGhost = true;
        window->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        // One step of an 8-bit opacity scale: the window is really mapped and painted, yet
        // practically invisible.
        window->setWindowOpacity(1.0 / 255.0);
        attachRoot(window, targets[i], std::nullopt, new OverlayView(*ghost, i));
        window->show();
        // Paints now instead of in a later event, so the drawn time measured below includes the
        // painting.
        window->repaint();
        windows.append(window);
    }
    const long long drawn = static_cast<long long>((SystemUptime::seconds() - now) * 1000);
    // The lambda owns the last lasting reference to the session. The views were built on a plain
    // reference to it, so it must live until endGhost has recycled their roots.
    QTimer::singleShot(50, [windows, drawn, now, ghost] { endGhost(windows, drawn, now); });
}

} // namespace OverlayWindowPool
