#pragma once

// Whether a question of ours that nobody asked for (the usage-count consent, the review request)
// may come up now. Not while the user is in the middle of something on the screen: a countdown,
// the selection overlay, a shot being cut out and delivered, a scrolling capture, a text grab being
// read or its result, the screen inspector, a steps recording, or a popup or modal window; and not
// in the moments right after a delivery, when the next capture of a burst may follow. A question
// that finds the moment busy asks again a little later. Main thread.
class QuietMoment {
public:
    static bool now();
};
