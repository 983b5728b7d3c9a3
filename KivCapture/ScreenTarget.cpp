/*
 * Builds capture targets from Qt's screens and converts points and rectangles between the two
 * coordinate systems. One ordered screen list, primary first, supplies both the targets and the
 * height used for flipping, so the two agree on which screen is the primary. Choosing a target for
 * a rectangle works on the finished list alone.
 */
#include "ScreenTarget.h"

#include "KivKit/Screen/ScreenGrabber.h"
#include "Platform/X11ScreenSource.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

QList<QScreen*> orderedScreens()
{
    // Without a GUI application there are no screens to ask for; the empty list makes
    // primaryScreenHeight fall back to the root size.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    return screens;
}

} // namespace

double primaryScreenHeight()
{
    const QList<QScreen*> screens = orderedScreens();
    if (!screens.isEmpty())
        return screens.first()->geometry().height();
    return X11ScreenSource::rootSize().height();
}

QPointF flipCoordinates(const QPointF& point, double primaryHeight)
{
    return { point.x(), primaryHeight - point.y() };
}

QRectF flipCoordinates(const QRectF& rect, double primaryHeight)
{
    // The old bottom edge gives the new y: at height 1080, y 100 with height 200 becomes 780, and
    // flipping again returns 100.
    return { rect.left(), primaryHeight - (rect.top() + rect.height()), rect.width(), rect.height() };
}

QPointF flipCoordinates(const QPointF& point)
{
    return flipCoordinates(point, primaryScreenHeight());
}

QRectF flipCoordinates(const QRectF& rect)
{
    return flipCoordinates(rect, primaryScreenHeight());
}

QList<ScreenTarget> ScreenTarget::all()
{
    QList<ScreenTarget> targets;
    for (QScreen* screen : orderedScreens())
        targets.append(forScreen(screen));
    return targets;
}

ScreenTarget ScreenTarget::forScreen(QScreen* screen)
{
    if (!screen)
        return {};
    return make(screen, ScreenGrabber::displayID(screen), screen->geometry(), screen->devicePixelRatio(),
        primaryScreenHeight());
}

ScreenTarget ScreenTarget::make(
    QScreen* screen, quint32 displayID, const QRectF& geometry, double backingScale, double primaryHeight)
{
    ScreenTarget target;
    target.screen = screen;
    target.displayID = displayID;
    target.frame = flipCoordinates(geometry, primaryHeight);
    // The second flip undoes the first, so this is `geometry` again.
    target.cgFrame = flipCoordinates(target.frame, primaryHeight);
    target.scale = std::max(backingScale, 1.0);
    target.colorSpaceName = kColorSpaceSRGB;
    return target;
}

std::optional<ScreenTarget> ScreenTarget::forRect(const QList<ScreenTarget>& targets, const QRectF& rect)
{
    double bestArea = 0;
    std::optional<ScreenTarget> best;
    for (const ScreenTarget& target : targets) {
        const QRectF part = target.cgFrame.intersected(rect);
        const double area = part.width() * part.height();
        // The strict comparison keeps the earlier target on a tie. A part of 300 × 200 (60,000)
        // beats one of 100 × 200 (20,000).
        if (!part.isEmpty() && area > bestArea) {
            bestArea = area;
            best = target;
        }
    }
    return best;
}
