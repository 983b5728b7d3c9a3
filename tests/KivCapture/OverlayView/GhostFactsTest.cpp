// The ghost pre-show's skip reasons: each situation alone names its reason, the first that holds
// wins in the documented order, and a source that cannot answer skips nothing.
#include "KivCapture/OverlayView/GhostFacts.h"

#include <gtest/gtest.h>

namespace GhostFactsTestLocal {

std::function<bool()> fact(bool value)
{
    return [value] { return value; };
}

// A desktop where nothing stands in the way: a compositor runs and nothing else holds.
GhostFacts calm()
{
    GhostFacts facts;
    facts.compositorRunning = fact(true);
    facts.powerSavingOnBattery = fact(false);
    facts.thermalSerious = fact(false);
    facts.mouseDown = fact(false);
    facts.screenLocked = fact(false);
    facts.displayAsleep = fact(false);
    facts.fullScreenAppFrontmost = fact(false);
    return facts;
}

} // namespace GhostFactsTestLocal

TEST(GhostFactsTest, EachSituationNamesItsReasonAndTheFirstWins)
{
    using namespace GhostFactsTestLocal;
    using Field = std::function<bool()> GhostFacts::*;
    struct Row {
        const char* name;
        std::vector<Field> holding;
        std::optional<QString> reason;
    };
    const Row rows[] = {
        { "nothing holds", {}, std::nullopt },
        { "power saving on battery", { &GhostFacts::powerSavingOnBattery },
            QStringLiteral("low power mode on battery") },
        { "thermal", { &GhostFacts::thermalSerious }, QStringLiteral("thermal") },
        { "mouse down", { &GhostFacts::mouseDown }, QStringLiteral("mouse down") },
        { "locked", { &GhostFacts::screenLocked }, QStringLiteral("locked") },
        { "display asleep", { &GhostFacts::displayAsleep }, QStringLiteral("display asleep") },
        { "full-screen app", { &GhostFacts::fullScreenAppFrontmost }, QStringLiteral("full-screen app") },
        // The order: a hot machine is named before a held button, a locked screen before a dark one.
        { "thermal before mouse", { &GhostFacts::mouseDown, &GhostFacts::thermalSerious },
            QStringLiteral("thermal") },
        { "locked before asleep", { &GhostFacts::displayAsleep, &GhostFacts::screenLocked },
            QStringLiteral("locked") },
        { "battery before all",
            { &GhostFacts::fullScreenAppFrontmost, &GhostFacts::displayAsleep, &GhostFacts::screenLocked,
                &GhostFacts::mouseDown, &GhostFacts::thermalSerious, &GhostFacts::powerSavingOnBattery },
            QStringLiteral("low power mode on battery") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GhostFacts facts = calm();
        for (const Field field : row.holding)
            facts.*field = fact(true);
        EXPECT_EQ(facts.skipReason(), row.reason);
    }

    GhostFacts bare = calm();
    bare.compositorRunning = fact(false);
    bare.screenLocked = fact(true);
    EXPECT_EQ(bare.skipReason(), QStringLiteral("no compositor")) << "nothing to draw into comes first";

    // A source that is missing cannot answer: it holds nothing back.
    GhostFacts unknown;
    EXPECT_EQ(unknown.skipReason(), std::nullopt);
}
