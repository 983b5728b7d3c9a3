#pragma once

#include "KivKit/Shot/CaptureEnums.h"

// The capture starts offered by Home's tiles and the tray menu. Each reads the hub at the moment
// of the call and returns at once; the capture decides its follow-up by the "After capture"
// setting.
namespace CaptureStarts {
void startDefaultCapture(CaptureMode mode);
void startAreaCapture();
void startWindowCapture();
void startFullscreenCapture();
void startAreaTextGrab();
} // namespace CaptureStarts
