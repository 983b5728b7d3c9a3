// The deferred menu action: when its block runs relative to the click and to the menu window
// going away, driven by a hand-moved clock and a scripted menu window.
#include "KivShell/MenuRows/MenuRows.h"
#include "KivKit/Runtime/KitClock.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The menu's tests start their clock at 500 s.
struct StepClock : ManualClock {
    StepClock()
        : ManualClock(500.0)
    { }
    size_t pending() const { return pendingCount(); }
};

// A menu window that stays on screen until `goneAt` seconds after the click; every check is
// recorded, as seconds after the click.
struct ScriptedMenu {
    StepClock* clock;
    double click;
    double goneAt;
    std::shared_ptr<std::vector<double>> checks = std::make_shared<std::vector<double>>();

    MenuAction::MenuProbe probe() const
    {
        return [clock = clock, click = click, goneAt = goneAt, checks = checks] {
            const double t = clock->now() - click;
            checks->push_back(t);
            return t < goneAt;
        };
    }
};

// Runs the clock in small steps and reports when the block ran, in seconds after the click.
struct Outcome {
    std::vector<double> runs;
    std::vector<double> checks;
};

Outcome clickAndWatch(double goneAt, double watchFor = 2.0)
{
    StepClock clock;
    const double click = clock.now();
    ScriptedMenu menu { &clock, click, goneAt };
    Outcome outcome;
    auto runs = std::make_shared<std::vector<double>>();
    {
        MenuAction action(
            [&clock, click, runs] { runs->push_back(clock.now() - click); }, clock, menu.probe());
        action.run();
    } // the action goes with its menu item; the waiting goes on
    for (double t = 0; t < watchFor; t += 0.001)
        clock.advance(0.001);
    outcome.runs = *runs;
    outcome.checks = *menu.checks;
    return outcome;
}

TEST(MenuActionTest, RunsOnceSettleDelayAfterTheFirstCheckThatFindsNoMenu)
{
    struct Case {
        const char* name;
        double goneAt; // seconds after the click
        double runsAt; // expected
        size_t checks;
    };
    const Case cases[] = {
        { "menu already gone at the click", 0.0, 0.08, 1 },
        { "menu fading out for 0.05 s", 0.05, 0.06 + 0.08, 3 },
        { "menu gone just after a check", 0.1, 0.12 + 0.08, 5 },
        { "menu gone just before a check", 0.089, 0.09 + 0.08, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = clickAndWatch(c.goneAt);
        ASSERT_EQ(outcome.runs.size(), 1u);
        EXPECT_NEAR(outcome.runs.front(), c.runsAt, 0.0015);
        EXPECT_EQ(outcome.checks.size(), c.checks);
        // The first check happens at once, the rest every 0.03 s.
        for (size_t i = 0; i < outcome.checks.size(); ++i)
            EXPECT_NEAR(outcome.checks[i], 0.03 * static_cast<double>(i), 1e-6) << "check " << i;
    }
}

TEST(MenuActionTest, MenuThatNeverGoesAwayStillRunsTheBlockAfterTheTimeLimit)
{
    const Outcome outcome = clickAndWatch(std::numeric_limits<double>::infinity(), 3.0);
    ASSERT_EQ(outcome.runs.size(), 1u);
    // The last check falls at the 0.6 s deadline (or the one poll after it), then 0.08 s.
    EXPECT_GE(outcome.runs.front(), 0.6 + 0.08 - 1e-6);
    EXPECT_LE(outcome.runs.front(), 0.71 + 1e-6);
    EXPECT_LE(outcome.checks.back(), 0.63 + 1e-6);
    for (double check : outcome.checks)
        EXPECT_LE(check, outcome.runs.front() - 0.08 + 1e-6);
}

TEST(MenuActionTest, EveryClickRunsTheBlockAgainOnItsOwnDeadline)
{
    StepClock clock;
    int runs = 0;
    MenuAction action([&runs] { ++runs; }, clock, [] { return false; });
    action.run();
    clock.advance(0.05);
    action.run();
    clock.advance(0.05);
    EXPECT_EQ(runs, 1);
    clock.advance(0.05);
    EXPECT_EQ(runs, 2);
    clock.advance(5);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(MenuActionTest, WithoutAProbeNothingDelaysTheBlock)
{
    StepClock clock;
    bool ran = false;
    MenuAction action([&ran] { ran = true; }, clock, {});
    action.run();
    clock.advance(0.079);
    EXPECT_FALSE(ran);
    clock.advance(0.002);
    EXPECT_TRUE(ran);
}

} // namespace
