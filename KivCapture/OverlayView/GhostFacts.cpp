/*
 * Binds seven yes-or-no questions about the desktop to live readings and turns them into at most
 * one reason text. standard() only fills in closures, which take their readings when called;
 * skipReason() then calls them in a fixed order and returns at the first that gives a reason, so
 * later sources are not asked. The power profile and the session lock come from one shared
 * DesktopPowerState, held by reference, so it must outlive the facts.
 */
#include "KivCapture/OverlayView/GhostFacts.h"

#include "KivCapture/ScreenTarget.h"
#include "KivCapture/WindowInfo.h"
#include "Platform/DesktopPowerState.h"
#include "Platform/PowerSupply.h"
#include "Platform/ThermalState.h"
#include "Platform/X11DisplayPower.h"
#include "Platform/X11Pointer.h"
#include "Platform/X11Windows.h"

namespace GhostFactsLocal {

// The focused window covers a whole screen.
bool fullScreenFrontmost()
{
    const std::optional<quint64> active = X11Windows::activeWindow();
    if (!active)
        return false;
    const QList<ScreenTarget> targets = ScreenTarget::all();
    for (const WindowInfo& window : listOnScreenWindows()) {
        if (window.id != *active)
            continue;
        for (const ScreenTarget& target : targets) {
            // Containment, not equality: a window larger than the screen still counts, while one
            // of 1920 × 1040 on a 1920 × 1080 screen does not.
            if (window.frame.contains(target.cgFrame))
                return true;
        }
    }
    return false;
}

} // namespace GhostFactsLocal

GhostFacts GhostFacts::standard()
{
    // Watching the bus starts with the first question, so that later ones find the answers there.
    DesktopPowerState& desktop = DesktopPowerState::shared();
    GhostFacts facts;
    facts.compositorRunning = [] { return X11Pointer::compositorRunning(); };
    // The profile first: it is answered from memory, the power supply from the kernel's files.
    facts.powerSavingOnBattery = [&desktop] { return desktop.powerSaver() && PowerSupply::onBattery(); };
    facts.thermalSerious = [] { return ThermalState::seriousOrCritical(); };
    facts.mouseDown = [] {
        const std::optional<X11Pointer::State> state = X11Pointer::state();
        return state && state->anyButton;
    };
    facts.screenLocked = [&desktop] { return desktop.sessionLocked(); };
    facts.displayAsleep = [] { return X11DisplayPower::asleep(); };
    facts.fullScreenAppFrontmost = [] { return GhostFactsLocal::fullScreenFrontmost(); };
    return facts;
}

std::optional<QString> GhostFacts::skipReason() const
{
    // An unset function counts as false, so a struct with only some facts filled in can be asked;
    // calling an empty std::function would throw.
    const auto holds = [](const std::function<bool()>& fact) { return fact && fact(); };
    // The only fact that gives its reason when false. Unset, it is passed over like the others.
    if (compositorRunning && !compositorRunning())
        return QStringLiteral("no compositor");
    if (holds(powerSavingOnBattery))
        return QStringLiteral("low power mode on battery");
    if (holds(thermalSerious))
        return QStringLiteral("thermal");
    if (holds(mouseDown))
        return QStringLiteral("mouse down");
    if (holds(screenLocked))
        return QStringLiteral("locked");
    if (holds(displayAsleep))
        return QStringLiteral("display asleep");
    if (holds(fullScreenAppFrontmost))
        return QStringLiteral("full-screen app");
    return std::nullopt;
}
