#pragma once

// Whether a question of ours that nobody asked for (the usage-count consent, the review request)
// may come up now. Not while the user is in the middle of something on the screen: a countdown,
// the selection overlay, a shot being cut out and delivered, a scrolling capture, a text grab being
// read or its result, the screen inspector, a steps recording, a popup or modal window, or an editor
// or tool window on the screen; and not in the moments right after a delivery, when the next capture of a
// burst may follow. A question that finds the moment busy asks again a little later. Main thread.
class QWidget;

class QuietMoment {
public:
    static bool now();
    // A window of ours the user works in while it is on the screen: an editor, a tool window,
    // settings (not Home, onboarding, panels or the question itself).
    static bool isWorkWindow(const QWidget* window);
};
