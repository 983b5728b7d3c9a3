#pragma once

#include <functional>

// Whether the application may read the screen, read other windows' titles and send synthetic input.
// Under X11 every client may do all of this; without an X server (another display server, no
// display at all) nothing is granted, and the callers take their "not granted" paths. There are no
// system settings panes to open on these desktops, so the "open settings" operations do nothing.
// Main thread.
namespace ScreenPermission {

bool isScreenCaptureGranted();
// Asks for screen capture and answers whether it is granted.
bool requestScreenCapture();
void openScreenCaptureSettings();

bool isAccessibilityTrusted();
void promptAccessibility();
bool canPostEvents();
// Whether pasting into another application can work: trusted, or allowed to post events.
bool canPaste();
void openAccessibilitySettings();
// True at once when events may be posted; otherwise the answer after asking (and, when asked to,
// the settings are opened).
bool requestPostEventAccess(bool openSettings);

// What the answers come from: the display server by default. Lets the application run against
// another source (a test of the "not granted" paths, a future portal backend).
struct Probe {
    std::function<bool()> screenCapture;
    std::function<bool()> postEvents;
};
void setProbe(Probe probe);
// Back to the display server.
void resetProbe();

} // namespace ScreenPermission
