#pragma once

#include <functional>

// Builds and lays out the shell's heaviest views once, shortly after launch, and throws them
// away, so that the first real opening of the status menu, the settings window and the Home
// window does not pay for building them. Main thread.
class ShellWarmup {
public:
    // The process's warm-up, whose steps the launch sequence fills.
    static ShellWarmup& shared();

    // The three warm-ups, filled from the modules that own those views; an empty entry is skipped
    // (that view is not in this build).
    struct Steps {
        std::function<void()> prewarmStatusMenu;
        std::function<void()> prewarmSettings;
        // Whether the Home window exists and is on screen (then it needs no warm-up).
        std::function<bool()> homeWindowVisible;
        std::function<void()> prewarmHome;
        // Whether a popup (a menu) is open: the later steps wait until none is.
        std::function<bool()> popupOpen;
    };
    Steps steps;

    // At most once: the status menu now, the settings view 0.6 s later and, another 0.6 s later,
    // the Home view unless the Home window is already on screen. A step due while a popup is open
    // is put off by another 0.6 s, as often as needed.
    void run();
    bool hasRun() const { return done; }

    static constexpr double stepDelaySeconds = 0.6;

private:
    void afterDelayWithoutPopup(std::function<void()> step);

    bool done = false;
};
