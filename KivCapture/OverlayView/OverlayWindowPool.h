#pragma once

#include "KivCapture/OverlayView/GhostFacts.h"
#include "KivCapture/ScreenTarget.h"

#include <QImage>
#include <QString>

#include <optional>

class OverlayRoot;
class OverlayView;
class OverlayWindow;

// One overlay window per display for the life of the process, made again only when its screen's
// frame changes; and the ghost pre-show, an invisible overlay that warms the drawing path. Main
// thread.
namespace OverlayWindowPool {

// A window for every current screen, keeping those whose frame is unchanged.
void prepare();
// The pool's window for the target's display when its frame still fits, else a new one.
OverlayWindow* pooledWindow(const ScreenTarget& target);
// Gives the window a root showing `image` with `view` over it, reusing the root it has.
OverlayRoot* attachRoot(
    OverlayWindow* window, const ScreenTarget& target, const std::optional<QImage>& image, OverlayView* view);
// Orders every window out and forgets them (the screens changed).
void drain();
int size();

// Shows an invisible overlay on every screen whose window is idle, and removes it 0.05 s later,
// unless one was shown within `minAge` seconds or a skip reason holds.
void showGhost(double minAge);
// Why a ghost pre-show would be skipped now (GhostFacts::skipReason over the pool's facts).
std::optional<QString> ghostSkipReason();
// The facts the skip reason is drawn from from now on (GhostFacts::standard() until set).
void setGhostFacts(GhostFacts facts);

} // namespace OverlayWindowPool
