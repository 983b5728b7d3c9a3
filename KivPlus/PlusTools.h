#pragma once

#include "KivKit/Shot/Shot.h"

#include <QImage>

#include <functional>
#include <optional>

class EditorWindowController;
class QWidget;

// The tools of the extra-tools menu that bring windows or flows of their own (the sensitive
// review, the steps recorder, the bug report, device frames, design QA, the before/after GIF).
// Each tool fills its entries when it is part of the build, before KivPlus::install runs; an empty
// entry leaves out the menu item, hook or shortcut that needs it, so nothing offered does nothing.
// Main thread.
struct PlusTools {
    static PlusTools& shared();

    // Scans the editor's shot (or `image`) for sensitive information and offers the review; with a
    // continuation it runs before an upload and answers whether the upload may go on.
    std::function<void(
        EditorWindowController&, std::optional<QImage> image, std::function<void(bool)> proceed)>
        reviewSensitive;

    // The steps recorder.
    std::function<bool()> stepsRecording;
    std::function<int()> stepCount;
    std::function<void()> startSteps;
    std::function<void()> stopSteps;
    // Not recording: start; recording: take the next step.
    std::function<void()> toggleSteps;
    std::function<void(const ShotPtr& shot, bool openList)> addStep;

    // The content of a tool window made for an editor; `close` closes the window it is shown in
    // (empty for a window whose content offers no close).
    using WindowContent
        = std::function<QWidget*(EditorWindowController& editor, std::function<void()> close)>;
    WindowContent bugReport;
    WindowContent frames;
    WindowContent designQA;
    WindowContent gif;

    bool hasSteps() const { return stepsRecording && stepCount && startSteps && stopSteps; }
};
