#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// What the capture engine asks of the desktop: the displays, windows and applications that can be
// captured (the "shareable content"), the desktop's own front-to-back window list, and single
// still images. The desktop implementation (DesktopScreenSource) reads the X server; tests put a
// double of their own in its place (CaptureEngine::setSource).
//
// Every frame here is in points, in top-left desktop coordinates (see ScreenTarget.h).

struct ContentDisplay {
    quint32 displayID = 0;
    QRectF frame; // points, top-left coordinates
};

struct ContentApplication {
    qint64 processID = 0;
    QString applicationName;
    QString bundleIdentifier;
};

struct ContentWindow {
    quint32 windowID = 0;
    QRectF frame; // with the decoration the window manager draws around it
    std::optional<QString> title;
    bool isOnScreen = true;
    // 0 for ordinary application windows; panels, docks, menus and the like sit on other layers.
    int windowLayer = 0;
    std::optional<ContentApplication> owningApplication;
    // Pixels per point of the display the window is on (0 when unknown).
    double pointPixelScale = 1;
};

// One answer to "what can be captured now".
struct ShareableContent {
    QList<ContentDisplay> displays;
    QList<ContentApplication> applications;
    QList<ContentWindow> windows;
};

// One entry of the desktop's window list (on-screen windows only, desktop elements left out), as
// the window system reports it: each value is absent when the window does not say.
struct RawWindowEntry {
    std::optional<qint64> number;
    std::optional<qint64> layer;
    std::optional<qint64> ownerPID;
    std::optional<QRectF> bounds;
    std::optional<double> alpha;
    std::optional<QString> name; // the title
    std::optional<QString> ownerName;
};

// What a still image shows.
struct CaptureFilter {
    enum class Kind {
        display, // one display
        window, // one window by itself
    };
    Kind kind = Kind::display;
    quint32 displayID = 0;
    // Processes whose windows are left out of a display image, and their windows kept all the same.
    QList<qint64> excludedApplications;
    QList<quint32> exceptingWindows;
    quint32 windowID = 0;
};

// How a still image is made: its pixel size and the rest of the stream settings.
struct CaptureConfiguration {
    int width = 0;
    int height = 0;
    bool showsCursor = false;
    int captureResolution = 1; // best
    QString colorSpaceName;
    std::optional<QRectF> sourceRect; // points, relative to the display's top-left corner
    bool clearBackground = false;
    std::optional<bool> shouldBeOpaque;
    std::optional<bool> ignoreShadowsSingleWindow;
    std::optional<bool> scalesToFit;
};

struct CaptureRequest {
    CaptureFilter filter;
    CaptureConfiguration configuration;
    // The image is dropped unseen (it only primes the grab path), so nothing needs hiding for it.
    bool throwAway = false;
};

class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // The displays, applications and windows that can be captured; the windows front to back.
    // `onScreenWindowsOnly` false also lists applications without a window on screen. None when
    // the desktop cannot be read. Any thread.
    virtual std::optional<ShareableContent> fetchContent(bool onScreenWindowsOnly) = 0;

    // The desktop's window list, front to back. Any thread.
    virtual QList<RawWindowEntry> windowList() = 0;

    // Takes one still image per request, all at the same moment; a null image for a request that
    // failed. Blocks until the images are there. Any thread, as long as the main thread is not
    // blocked waiting for the caller.
    virtual std::vector<QImage> capture(const std::vector<CaptureRequest>& requests) = 0;
};
