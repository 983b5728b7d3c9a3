#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the desktop says now about the situations in which the ghost pre-show is left out: each fact
// is asked in turn and the first that holds names the reason. A fact whose source cannot answer is
// false. Main thread.
struct GhostFacts {
    std::function<bool()> compositorRunning;
    // The power-saver profile is active while the machine runs from its battery.
    std::function<bool()> powerSavingOnBattery;
    std::function<bool()> thermalSerious;
    std::function<bool()> mouseDown;
    std::function<bool()> screenLocked;
    std::function<bool()> displayAsleep;
    std::function<bool()> fullScreenAppFrontmost;

    // Facts read from the X server, the kernel and the system bus.
    static GhostFacts standard();

    // The first reason that holds, in order: "no compositor", "low power mode on battery",
    // "thermal", "mouse down", "locked", "display asleep", "full-screen app".
    std::optional<QString> skipReason() const;
};
