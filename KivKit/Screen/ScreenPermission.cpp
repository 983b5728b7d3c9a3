#include "KivKit/Screen/ScreenPermission.h"

#include "Platform/DisplaySession.h"
#include "Platform/SyntheticInput.h"
#include "Platform/X11ScreenSource.h"

namespace ScreenPermission {

namespace {

Probe systemProbe()
{
    return Probe {
        // Under XWayland the root window holds only X11 windows: a grab would be black wherever a
        // Wayland window is, so capture counts as not granted and the explainer says why.
        [] { return X11ScreenSource::isAvailable() && !DisplaySession::isWaylandSession(); },
        [] { return SyntheticInput::shared().isAvailable(); },
    };
}

Probe& probe()
{
    static Probe current = systemProbe();
    return current;
}

} // namespace

bool isScreenCaptureGranted()
{
    return probe().screenCapture && probe().screenCapture();
}

bool requestScreenCapture()
{
    // Nothing to ask for: access is whatever the display server gives.
    return isScreenCaptureGranted();
}

void openScreenCaptureSettings() { }

bool isAccessibilityTrusted()
{
    // Reading other windows' titles and acting on them goes through the same X connection as
    // synthetic input; both stand or fall together.
    return canPostEvents();
}

void promptAccessibility() { }

bool canPostEvents()
{
    return probe().postEvents && probe().postEvents();
}

bool canPaste()
{
    return isAccessibilityTrusted() || canPostEvents();
}

void openAccessibilitySettings() { }

bool requestPostEventAccess(bool openSettings)
{
    if (canPostEvents())
        return true;
    if (openSettings)
        openAccessibilitySettings();
    return false;
}

void setProbe(Probe newProbe)
{
    probe() = std::move(newProbe);
}

void resetProbe()
{
    probe() = systemProbe();
}

} // namespace ScreenPermission
