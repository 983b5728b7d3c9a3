/*
 * Picks the monitor a Qt screen stands for, grabs its pixels, and cuts or copies images into one
 * of two 32-bit formats. A capture chooses the monitor and hides windows on the calling thread,
 * waits for the repaint and grabs on the global queue, then restores the windows and reports on
 * the main queue. The hide has to come before the wait and the restore after the grab, or the
 * wrong windows would be in the image. No state is kept here: monitors are listed anew for each
 * call, and crop() and copyToBitmap() work on their arguments alone.
 */
#include "KivKit/Screen/ScreenGrabber.h"

#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11ScreenSource.h"

#include <QColorSpace>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ScreenGrabber {

quint32 displayID(const QScreen* screen)
{
    const QList<ScreenMonitor> monitors = X11ScreenSource::monitors();
    if (screen) {
        for (const ScreenMonitor& monitor : monitors) {
            if (monitor.name == screen->name())
                return monitor.id;
        }
    }
    for (const ScreenMonitor& monitor : monitors) {
        if (monitor.primary)
            return monitor.id;
    }
    return monitors.isEmpty() ? 0 : monitors.first().id;
}

QScreen* screenUnderMouse()
{
    // QCursor and the screen list need a GUI application; with a plain QCoreApplication, or none,
    // the cast gives null and the answer is no screen.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QPoint pointer = QCursor::pos();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen->geometry().contains(pointer))
            return screen;
    }
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    return screens.isEmpty() ? nullptr : screens.first();
}

void capture(QScreen* screen, bool excludingOwnWindows, bool showsCursor,
    std::function<void(ScreenCapture)> completion)
{
    Q_UNUSED(showsCursor)
    const quint32 wanted = displayID(screen);
    const QList<ScreenMonitor> monitors = X11ScreenSource::monitors();
    std::optional<QRect> area;
    for (const ScreenMonitor& monitor : monitors) {
        if (monitor.id == wanted)
            area = monitor.geometry;
    }
    // Monitors are listed again after displayID(), so the wanted one may have gone in between; the
    // first one left is taken then.
    if (!area && !monitors.isEmpty())
        area = monitors.first().geometry;
    if (!area) {
        // Posted rather than called, so that the completion does not run inside capture() on this
        // path either. Nothing is hidden yet, so nothing needs restoring.
        MainQueue::async([completion = std::move(completion)] {
            completion(ScreenCapture { QImage(), ScreenGrabError::noDisplay });
        });
        return;
    }

    X11OwnWindows::hide(excludingOwnWindows);
    GlobalQueue::async([rect = *area, completion = std::move(completion)]() mutable {
        // Only as long as the windows uncovered take to draw again.
        const QString waited = X11OwnWindows::waitForRepaint();
        if (!waited.isEmpty())
            qCInfo(lcKit).noquote() << QStringLiteral("KivKit: repaint wait, ") + waited;
        QImage image = X11ScreenSource::grab(rect);
        MainQueue::async([image = std::move(image), completion = std::move(completion)] {
            // Runs for a failed grab too, and before the completion, which thus finds the windows
            // restored.
            X11OwnWindows::restore();
            if (image.isNull())
                completion(ScreenCapture { QImage(), ScreenGrabError::unreadable });
            else
                completion(ScreenCapture { image, std::nullopt });
        });
    });
}

std::optional<QImage> crop(const QImage& image, const QRectF& rect, double scale)
{
    // At scale 2, x 10.25 becomes 20.5 and rounds to 21, width 5.25 becomes 11, so the right edge
    // is 32; an image 30 wide clips it to 30 and leaves 9 pixels.
    const auto pixels = [scale](double points) { return std::round(points * scale); };
    const double x = pixels(rect.x()), y = pixels(rect.y());
    const double width = pixels(rect.width()), height = pixels(rect.height());
    // Intersect in real numbers first: a huge rectangle must not overflow whole numbers.
    const double left = std::max(x, 0.0), top = std::max(y, 0.0);
    const double right = std::min(x + width, static_cast<double>(image.width()));
    const double bottom = std::min(y + height, static_cast<double>(image.height()));
    // Written as a negated >= so that a NaN, which fails the comparison, gives none instead of
    // reaching the casts to int below.
    if (!(right - left >= 1.0) || !(bottom - top >= 1.0))
        return std::nullopt;
    const QRect pixelRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
        static_cast<int>(bottom - top));
    QImage cut = image.copy(pixelRect);
    if (cut.isNull())
        return std::nullopt;
    // The cut is a copy of its own already: copied once more only to change its format. A second
    // copy of a text grab's region cost it 5 to 15 ms of fresh pages before its reading began.
    const QImage::Format format
        = cut.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (cut.format() == format) {
        if (!cut.colorSpace().isValid())
            cut.setColorSpace(QColorSpace::SRgb);
        return cut;
    }
    if (std::optional<QImage> copy = copyToBitmap(cut))
        return copy;
    return cut;
}

std::optional<QImage> copyToBitmap(const QImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const QImage::Format format
        = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage copy = image.format() == format ? image.copy() : image.convertToFormat(format);
    if (copy.isNull())
        return std::nullopt;
    // This only labels the pixels as sRGB; their values stay as they are.
    if (!image.colorSpace().isValid())
        copy.setColorSpace(QColorSpace::SRgb);
    return copy;
}

QString errorDescription(ScreenGrabError error)
{
    switch (error) {
    case ScreenGrabError::noDisplay:
        return QStringLiteral("No display");
    case ScreenGrabError::unreadable:
        return QStringLiteral("The screen could not be read");
    }
    return {};
}

} // namespace ScreenGrabber
