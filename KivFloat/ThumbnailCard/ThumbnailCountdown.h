#pragma once

// The five seconds a thumbnail card stays, counted in ticks of 0.2 s. The pointer resting on the
// card holds the count; leaving it resumes from at least 2.5 s, so a card the user just looked
// at does not vanish at once. Hovering is known only from the poll at each tick.
class ThumbnailCountdown {
public:
    static constexpr double duration = 5.0;
    static constexpr double tickSeconds = 0.2;

    enum class Step {
        held, // the pointer is on the card (or has just arrived)
        counted,
        finished, // the card closes now
    };

    // One tick, with whether the pointer is inside the card now.
    Step tick(bool inside);
    // Back to the full five seconds (a failed save).
    void restart() { left = duration; }

    double remaining() const { return left; }
    bool hovering() const { return inside; }
    // The fraction of the countdown left, 1 to 0.
    double progress() const { return (left > 0 ? left : 0) / duration; }

private:
    double left = duration;
    bool inside = false;
};
