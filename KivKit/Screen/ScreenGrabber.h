#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QScreen;

// Why a screen could not be captured.
enum class ScreenGrabError {
    noDisplay = 1, // "No display": the screen matches no display and there is none at all
    unreadable = 2, // the display server did not hand out the pixels
};

struct ScreenCapture {
    QImage image; // null when the capture failed
    std::optional<ScreenGrabError> error;
};

// Still images of the screens and the cropping of frozen screen images.
namespace ScreenGrabber {

// The display identifier of a screen (its RandR monitor); the main display's when the screen
// matches no monitor. Main thread.
quint32 displayID(const QScreen* screen);
// The first screen whose frame holds the pointer, else the primary screen, else the first screen;
// null when there is no screen at all. Main thread.
QScreen* screenUnderMouse();

// Captures the display of `screen` at its full pixel size in sRGB, off the main thread; the
// completion runs on the main queue. This application's windows are hidden for the grab when
// `excludingOwnWindows` (windows marked as excluded from capture always are). The pointer is never
// drawn into the image: an X grab of the screen does not contain it. Main thread.
void capture(QScreen* screen, bool excludingOwnWindows, bool showsCursor,
    std::function<void(ScreenCapture)> completion);

// `rect` is in points from the image's top-left corner, `scale` is pixels per point. Each of x, y,
// width and height times the scale is rounded half away from zero, then clipped to the image;
// none when under one pixel wide or high. Any thread.
std::optional<QImage> crop(const QImage& image, const QRectF& rect, double scale);
// A copy that owns its pixels: premultiplied ARGB32 when the image has alpha, else RGB32, keeping
// its colour space (sRGB when it has none); none for an empty image. Any thread.
std::optional<QImage> copyToBitmap(const QImage& image);

// The error's domain is "Vantle"; its code is the enum value.
QString errorDescription(ScreenGrabError error);

} // namespace ScreenGrabber
