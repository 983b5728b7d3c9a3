#pragma once

#include "KivCapture/ScreenSource.h"
#include "KivCapture/WindowInfo.h"

#include <QList>
#include <QRect>
#include <QRectF>

#include <memory>

// The screen source of the desktop: the X server's monitors and the window manager's window list
// (EWMH), still images from the root window. This application's windows are left out of a display
// image by hiding them for the moment of the grab; a window image is cut from the screen with the
// decoration the window manager draws, and its shadow (X11 has none to capture) is drawn here.
class DesktopScreenSource : public ScreenSource {
public:
    // Create on the main thread: it follows the screens' geometry from there.
    DesktopScreenSource();
    ~DesktopScreenSource() override;

    std::optional<ShareableContent> fetchContent(bool onScreenWindowsOnly) override;
    QList<RawWindowEntry> windowList() override;
    std::vector<QImage> capture(const std::vector<CaptureRequest>& requests) override;

    // The desktop's window list and running applications as the window-list functions read them.
    static QList<RawWindowEntry> desktopWindowList();
    static std::optional<RunningApplication> runningApplication(qint64 pid);

    // Root-window pixels to points in top-left coordinates and back, by the screen the rectangle
    // is on. Any thread.
    static QRectF pointsFromPixels(const QRect& pixels);
    static QRect pixelsFromPoints(const QRectF& points);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
