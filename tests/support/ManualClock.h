#pragma once

#include "KivKit/Runtime/KitClock.h"

#include <functional>
#include <vector>

// A clock that stands still until the test moves it; delayed work runs in time order as the
// clock passes its time (work scheduled on the way runs too when it falls due).
class ManualClock : public KitClock {
public:
    explicit ManualClock(double start = 1000.0)
        : current(start)
    {
    }
    double now() const override { return current; }
    Task after(double seconds, std::function<void()> work) override;

    // Moves time forward by `seconds`, running every item that falls due on the way.
    void advance(double seconds);
    // Runs what is due now (items scheduled with a delay of 0).
    void runDue() { advance(0); }
    size_t pendingCount() const;

private:
    struct Item {
        double due;
        unsigned long long order;
        Task task;
        std::function<void()> work;
    };
    double current = 1000.0;
    unsigned long long nextOrder = 0;
    std::vector<Item> items;
};
