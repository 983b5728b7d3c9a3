#pragma once

#include <QImage>
#include <QPointF>

#include <functional>
#include <optional>

// What the scrolling capture does to the desktop and with its grabs: wheel clicks and pointer
// moves at the captured region, a grab taken once the page has stopped moving, and whether two
// frames show a different picture. The capture loop reaches the desktop only through these, so
// that it can run against a page of its own without a screen.
namespace ScrollInput {

// Grabs the region once; none when it cannot be read.
using Grab = std::function<std::optional<QImage>()>;
// Waits that many milliseconds (an interrupted wait counts as done).
using Sleep = std::function<void(int milliseconds)>;

// A wheel click moves a page by a distance of the application's choosing, not by a pixel count.
// The wheel clicks for a movement of `deltaPts` points (negative: towards the end of the page) at
// `scale` pixels per point, when one click is known to move `pixelsPerClick` pixels: as many whole
// clicks as fit, at least one; a single click while the distance of a click is not known yet; none
// for a movement under half a point.
int clicksFor(double deltaPts, double scale, std::optional<double> pixelsPerClick);

// Puts the pointer at `location` (global points) and turns the wheel by `clicks` clicks there
// (negative: towards the end of the page, i.e. down or right), pausing 8 ms after each click.
void postScrollWheel(bool horizontal, int clicks, const QPointF& location);
// Moves the pointer to `location` (global points), so that the view under it takes the pointer
// (and the wheel) as its own.
void postMouseMoved(const QPointF& location);

// Grabs until two grabs 70 ms apart are equal, at most five grabs; the latest grab. None when the
// first grab fails; the grab before when a later one fails.
std::optional<QImage> grabSettled(const Grab& grab, const Sleep& sleep);
// Whether the two images hold the same pixels byte for byte.
bool sameBytes(const QImage& a, const QImage& b);
// Whether two frames show a different picture: another size, or more than 2 % of about 200,000
// sampled bytes differing by 25 or more (colour noise, a caret or a small animation do not count).
bool framesDiffer(const QImage& a, const QImage& b);

} // namespace ScrollInput
