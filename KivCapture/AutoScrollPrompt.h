#pragma once

class QWidget;

// Asks, before a scrolling capture, whether to allow the application to scroll other windows
// (open the settings), to scroll by hand this time, or to cancel. Main thread.
namespace AutoScrollPrompt {

enum class Answer {
    openSettings,
    scrollByHand,
    cancel, // also when the alert ended another way
};

// Runs the alert modally and returns the choice.
Answer ask();

// The alert's object name, for finding it while it runs.
inline constexpr const char* objectName = "KivAutoScrollPrompt";

} // namespace AutoScrollPrompt
