#pragma once

#include <functional>
#include <memory>

// Time and delayed main-thread work for the kit's timed behaviour (tip delays, toast hides), so
// that a test can drive the same code with a clock of its own instead of waiting.
class KitClock {
public:
    // A handle on delayed work; cancelling it before it runs means it never runs.
    class Task {
    public:
        Task() = default;
        void cancel();
        bool isPending() const;
        explicit operator bool() const { return static_cast<bool>(state); }

    private:
        friend class KitClock;
        struct State {
            bool cancelled = false;
            bool done = false;
        };
        std::shared_ptr<State> state;
    };

    virtual ~KitClock() = default;

    // Seconds on a monotonic scale; only differences mean anything.
    virtual double now() const = 0;

    // Runs `work` on the main thread `seconds` from now (0: a later turn, never at once).
    virtual Task after(double seconds, std::function<void()> work) = 0;

    // The real clock over the main queue.
    static KitClock& system();

protected:
    // For clocks: a fresh pending task, and the run guard that marks it done (false when cancelled).
    static Task makeTask();
    static bool beginRun(const Task& task);
};
