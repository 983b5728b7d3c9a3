/*
 * Forwards each start to a callback held by the shared Kiv object and does nothing when that
 * callback is unset. The three screen captures differ just in the mode they pass to
 * startDefaultCapture().
 */
#include "CaptureStarts.h"

#include "KivKit/Kiv.h"

namespace CaptureStarts {

void startDefaultCapture(CaptureMode mode)
{
    const auto start = Kiv::shared().startCapture;
    if (start)
        start(mode, std::nullopt);
}

void startAreaCapture()
{
    startDefaultCapture(CaptureMode::area);
}

void startWindowCapture()
{
    startDefaultCapture(CaptureMode::window);
}

void startFullscreenCapture()
{
    startDefaultCapture(CaptureMode::fullscreen);
}

void startAreaTextGrab()
{
    const auto start = Kiv::shared().startOCR;
    if (start)
        start(OCRCaptureMode::area);
}

} // namespace CaptureStarts
