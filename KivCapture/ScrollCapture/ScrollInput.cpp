/*
 * Sends the pointer and wheel events of a scrolling capture and judges the grabs taken between
 * them. A distance in points becomes a signed number of wheel clicks, which are then posted one by
 * one at a given place. After a movement the grabs are repeated until two are byte for byte equal;
 * a second, tolerant comparison samples two frames and ignores slight changes.
 */
#include "KivCapture/ScrollCapture/ScrollInput.h"

#include "KivCapture/DesktopScreenSource.h"
#include "Platform/SyntheticInput.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ScrollInputLocal {

QPoint rootPixel(const QPointF& location)
{
    return DesktopScreenSource::pixelsFromPoints(QRectF(location, QSizeF(1, 1))).topLeft();
}

// Both images in one pixel layout, so that their bytes can be compared.
std::pair<QImage, QImage> alike(const QImage& a, const QImage& b)
{
    if (a.format() == b.format())
        return { a, b };
    return { a.convertToFormat(QImage::Format_ARGB32_Premultiplied),
        b.convertToFormat(QImage::Format_ARGB32_Premultiplied) };
}

// Leaves out the padding at the end of a scan line, whose bytes mean nothing: 3 pixels of 24 bits
// are 9 bytes in a line of 12.
qsizetype rowBytes(const QImage& image)
{
    return static_cast<qsizetype>(image.width()) * image.depth() / 8;
}

} // namespace ScrollInputLocal

namespace ScrollInput {

// With 300 points at scale 2 and 120 pixels per click, 600 / 120 gives 5 clicks, or -5 for -300.
// Rounding down avoids overshooting, but a real movement gets at least one click, as it does when
// the click size is unknown.
int clicksFor(double deltaPts, double scale, std::optional<double> pixelsPerClick)
{
    if (std::round(deltaPts) == 0)
        return 0;
    int clicks = 1;
    if (pixelsPerClick && *pixelsPerClick > 0) {
        const double pixels = std::abs(deltaPts) * scale;
        clicks = std::max(1, static_cast<int>(std::floor(pixels / *pixelsPerClick)));
    }
    return deltaPts < 0 ? -clicks : clicks;
}

void postScrollWheel(bool horizontal, int clicks, const QPointF& location)
{
    SyntheticInput& input = SyntheticInput::shared();
    // Wheel events go to the window under the pointer, so the pointer is put there first, even for
    // zero clicks.
    input.movePointer(ScrollInputLocal::rootPixel(location));
    // Towards the end of the page is the wheel turned down (or right).
    const int notch = clicks < 0 ? 1 : -1;
    for (int i = 0; i < std::abs(clicks); ++i) {
        input.scroll(horizontal ? 0 : notch, horizontal ? notch : 0);
        // Spaces the clicks out and blocks the caller: 5 clicks take at least 40 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
}

void postMouseMoved(const QPointF& location)
{
    SyntheticInput::shared().movePointer(ScrollInputLocal::rootPixel(location));
}

// Takes at most five grabs with four pauses, 280 ms of sleep in all, so a page that keeps moving
// still yields its last frame. Only a failed first grab gives none; after a later failure the
// previous frame is returned.
std::optional<QImage> grabSettled(const Grab& grab, const Sleep& sleep)
{
    std::optional<QImage> previous = grab();
    if (!previous)
        return std::nullopt;
    for (int tries = 0;; ++tries) {
        sleep(70);
        std::optional<QImage> current = grab();
        if (!current)
            return previous;
        if (sameBytes(*current, *previous) || tries == 3)
            return current;
        previous = std::move(current);
    }
}

bool sameBytes(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    // Two null images count as equal here, whereas framesDiffer calls them different.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto [x, y] = ScrollInputLocal::alike(a, b);
    const auto length = static_cast<size_t>(ScrollInputLocal::rowBytes(x));
    for (int row = 0; row < x.height(); ++row) {
        if (std::memcmp(x.constScanLine(row), y.constScanLine(row), length) != 0)
            return false;
    }
    return true;
}

bool framesDiffer(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return true;
    if (a.isNull() || b.isNull())
        return true;
    const auto [x, y] = ScrollInputLocal::alike(a, b);
    if (x.isNull() || y.isNull())
        return true;
    const qsizetype perRow = ScrollInputLocal::rowBytes(x);
    const qsizetype length = perRow * x.height();
    if (length <= 0 || ScrollInputLocal::rowBytes(y) != perRow)
        return true;
    // Limits the work on large frames: 1000 × 500 pixels of 4 bytes are 2,000,000 bytes, so every
    // tenth is read, 200,000 samples. More than 4,000 of them must be off by 25 or more for the
    // frames to differ.
    const qsizetype stride = length >= 200000 ? length / 200000 : 1;
    qsizetype samples = 0;
    qsizetype differing = 0;
    for (qsizetype offset = 0; offset < length; offset += stride) {
        const int row = static_cast<int>(offset / perRow);
        const qsizetype column = offset % perRow;
        const int p = x.constScanLine(row)[column];
        const int q = y.constScanLine(row)[column];
        ++samples;
        differing += std::abs(p - q) >= 25 ? 1 : 0;
    }
    return static_cast<double>(differing) / static_cast<double>(std::max<qsizetype>(1, samples)) > 0.02;
}

} // namespace ScrollInput
