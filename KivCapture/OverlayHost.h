#pragma once

#include "KivCapture/OverlayOutcome.h"
#include "KivCapture/OverlayPurpose.h"
#include "KivCapture/ScreenTarget.h"
#include "KivKit/Shot/RecognizedLine.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The live-text recogniser an overlay may use: the image's lines and an optional table hint, once.
using LiveTextRecognizer
    = std::function<void(const QImage&, std::function<void(QList<RecognizedLine>, std::optional<QString>)>)>;

// One open selection overlay as the capture controller sees it. It ends exactly once, with one
// outcome handed to the finish callback it was created with. Main thread.
class OverlaySessionLink {
public:
    virtual ~OverlaySessionLink() = default;

    // Puts the overlay on screen. A session without screens ends here, with the cancel outcome,
    // before this returns.
    virtual void begin() = 0;
    // The purpose now (a mode pill may change it while the overlay is open).
    virtual OverlayPurpose purpose() const = 0;
    virtual bool hasEnded() const = 0;
    // A frozen image that arrived after the overlay opened.
    virtual void setFrozenImage(quint32 displayID, const QImage& image) = 0;
    // The frozen images were there before the overlay opened.
    virtual void noteFrozenAtOpen() = 0;
    // Ends the session with this outcome (nothing when it has ended already).
    virtual void end(const OverlayOutcome& outcome) = 0;
};

// Opens selection overlays for the capture controller, and warms their windows.
class OverlayHost {
public:
    struct Request {
        QList<ScreenTarget> targets; // in ScreenTarget::all order; frozen images where they are known
        OverlayPurpose purpose = OverlayPurpose::image(CaptureMode::area);
        // The screens are frozen images (false: the overlay lies over the live screens).
        bool advanced = false;
        bool windowMode = false;
        LiveTextRecognizer liveText;
        // Told the identifier of an application that took the focus while the overlay was starting.
        std::function<void(const QString& identifier)> onFocusTakenEarly;
        // Receives the one outcome.
        std::function<void(const OverlayOutcome&)> onFinish;
    };

    virtual ~OverlayHost() = default;

    // A session for the request, not begun yet.
    virtual std::shared_ptr<OverlaySessionLink> create(Request request) = 0;

    // Capture UI warm-ups: the first after launch, the repeated one, and the invisible ghost
    // overlay when none was shown within `maxAge` seconds.
    virtual void prewarm() { }
    virtual void rewarm() { }
    virtual void showGhost(double maxAge) { (void)maxAge; }
    // Whether a window is one of the overlay's own windows.
    virtual bool isOverlayWindow(const QObject* window) const
    {
        (void)window;
        return false;
    }

    // System uptime in seconds of the last overlay begun or ghost shown; 0 before the first.
    static double lastShownAt();
    static void noteShown(double uptime);

    // The host of this process: the desktop's selection overlay in a widget application, else an
    // overlay that answers every request at once with the cancel outcome; or the host given to
    // setShared.
    static OverlayHost& shared();
    static void setShared(OverlayHost* host);
};
