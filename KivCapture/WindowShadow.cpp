#include "WindowShadow.h"

#include "Platform/X11ScreenSource.h"

#include <QColorSpace>
#include <QPainter>

#include <cmath>
#include <vector>

namespace WindowShadow {

namespace {

// The margin a shadowed window shot adds, in points, on both axes together.
constexpr double marginPoints = 240;
// The shadow, in points: its blur, how far it falls below the window, and its darkness.
constexpr double blurPoints = 12;
constexpr double dropPoints = 6;
constexpr double darkness = 0.45;

// How much of a blurred one-dimensional span [from, to) covers pixel `i` (0 … 1).
std::vector<double> blurredSpan(int length, double from, double to, double sigma)
{
    std::vector<double> cover(static_cast<size_t>(std::max(0, length)));
    const double k = 1.0 / (sigma * std::sqrt(2.0));
    for (int i = 0; i < length; ++i) {
        const double centre = i + 0.5;
        cover[static_cast<size_t>(i)] = 0.5 * (std::erf((centre - from) * k) - std::erf((centre - to) * k));
    }
    return cover;
}

} // namespace

QImage withShadow(const QImage& window, const QSize& canvas, double pixelsPerPoint)
{
    QImage result(canvas, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    result.fill(Qt::transparent);
    const double left = (canvas.width() - window.width()) / 2.0;
    const double top = (canvas.height() - window.height()) / 2.0;
    const double sigma = std::max(1.0, blurPoints * pixelsPerPoint);
    const double drop = dropPoints * pixelsPerPoint;
    // A blurred rectangle is the product of two blurred spans: exact and cheap.
    const std::vector<double> across = blurredSpan(canvas.width(), left, left + window.width(), sigma);
    const std::vector<double> down
        = blurredSpan(canvas.height(), top + drop, top + drop + window.height(), sigma);
    for (int y = 0; y < canvas.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const double row = darkness * down[static_cast<size_t>(y)];
        for (int x = 0; x < canvas.width(); ++x) {
            const int alpha = static_cast<int>(std::lround(255.0 * row * across[static_cast<size_t>(x)]));
            line[x] = qRgba(0, 0, 0, alpha);
        }
    }
    QPainter painter(&result);
    painter.drawImage(QPointF(std::round(left), std::round(top)), window);
    painter.end();
    result.setColorSpace(QColorSpace::SRgb);
    return result;
}

QImage windowImage(const QRect& frame, const QSize& size, bool shadow)
{
    if (frame.isEmpty() || !size.isValid())
        return {};
    const QImage visible = X11ScreenSource::grab(frame);
    if (visible.isNull())
        return {};
    QImage window = visible;
    if (visible.size() != frame.size()) {
        // Partly off the screen: the missing parts stay black.
        window = QImage(frame.size(), QImage::Format_RGB32);
        window.fill(Qt::black);
        const QPoint offset(std::max(0, -frame.x()), std::max(0, -frame.y()));
        QPainter painter(&window);
        painter.drawImage(offset, visible);
    }
    window.setColorSpace(QColorSpace::SRgb);
    if (!shadow) {
        if (window.size() != size)
            window = window.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return window;
    }
    // The margin is the same number of points on both axes; the canvas tells how many pixels.
    const double pixelsPerPoint = std::max(1.0, double(size.width() - frame.width()) / marginPoints);
    const QSize windowSize(static_cast<int>(std::lround(size.width() - marginPoints * pixelsPerPoint)),
        static_cast<int>(std::lround(size.height() - marginPoints * pixelsPerPoint)));
    if (windowSize.isValid() && !windowSize.isEmpty() && windowSize != window.size())
        window = window.scaled(windowSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return withShadow(window, size, pixelsPerPoint);
}

} // namespace WindowShadow
