#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Window images cut from the screen. X11 draws no shadow that could be captured with a window, so
// the drop shadow of a window shot is drawn here: soft, below the window, in a transparent margin.
namespace WindowShadow {

// The window's frame (root pixels, decoration included) as the screen shows it, at `size`: without
// `shadow` the frame scaled to `size` (opaque; parts off the screen black); with `shadow`, `size`
// holds the frame and a margin around it, the window centred on its shadow, the rest transparent.
// A null image when the screen cannot be read. Any thread.
QImage windowImage(const QRect& frame, const QSize& size, bool shadow);

// `window` centred on a canvas of `canvas` pixels over its drop shadow; `pixelsPerPoint` sizes the
// shadow. Pure.
QImage withShadow(const QImage& window, const QSize& canvas, double pixelsPerPoint);

} // namespace WindowShadow
