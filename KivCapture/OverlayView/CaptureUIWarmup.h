#pragma once

// Makes everything the first overlay would otherwise create for the first time: the pooled
// windows, the chrome's first rendering, the size readout's glyphs, and an invisible showing of
// the overlay. Callable from any thread; the work runs on the main thread.
namespace CaptureUIWarmup {

// Once per process; 0.5 s later the ghost pre-show, unless a capture is under way then.
void prewarm();
// The cheap parts again (the full warm-up when it has not run yet).
void rewarm();
bool hasPrewarmed();

// The steps.
void prerenderCaptureChrome();
void prerenderSizeReadout();

} // namespace CaptureUIWarmup
