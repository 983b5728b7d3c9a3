#pragma once

#include <optional>

// What the canvas reads of its editor window's controller (the model's weak `controller`): the
// moment the window began opening the shot, which the canvas's first draw reads, logs and clears,
// and the window's own Esc. The editor window controller implements it.
class EditorCanvasController {
public:
    virtual ~EditorCanvasController() = default;
    // Seconds on KitClock::system()'s scale; none once the opening has been logged.
    std::optional<double> openStartedAt;
    // The Esc the canvas did not use: close, or copy or save and close, by the Esc setting.
    virtual void performEscape() = 0;
};
