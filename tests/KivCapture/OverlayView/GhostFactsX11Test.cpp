// The monitors put to sleep through the X server (DPMS forced off) hold the ghost pre-show back
// with "display asleep", and it goes again once they are on.
#include "KivCapture/OverlayView/GhostFacts.h"
#include "KivCapture/OverlayView/OverlayWindowPool.h"
#include "Platform/X11Connection.h"
#include "Platform/X11DisplayPower.h"
#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace GhostFactsX11TestLocal {

bool dpms(const char* mode)
{
    return QProcess::execute(QStringLiteral("xset"),
               { QStringLiteral("dpms"), QStringLiteral("force"), QString::fromLatin1(mode) })
        == 0;
}

} // namespace GhostFactsX11TestLocal

TEST(GhostFactsX11Test, MonitorsAsleepSkipTheGhost)
{
    using GhostFactsX11TestLocal::dpms;
    if (!X11Connection::hasExtension("DPMS")) {
        // The source cannot answer here, which is "awake".
        EXPECT_FALSE(X11DisplayPower::asleep());
        GTEST_SKIP() << "this X server has no DPMS (an Xvfb built without it ignores +extension DPMS)";
    }
    // The real facts of the X server and this machine, except the compositor the test server lacks
    // and the facts of the machine the test runs on.
    GhostFacts facts = GhostFacts::standard();
    facts.compositorRunning = [] { return true; };
    facts.powerSavingOnBattery = [] { return false; };
    facts.thermalSerious = [] { return false; };
    facts.screenLocked = [] { return false; };
    OverlayWindowPool::setGhostFacts(facts);

    ASSERT_TRUE(dpms("on"));
    ASSERT_TRUE(TestSupport::waitUntil([] { return !X11DisplayPower::asleep(); }));
    EXPECT_EQ(OverlayWindowPool::ghostSkipReason(), std::nullopt);

    ASSERT_TRUE(dpms("off"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return X11DisplayPower::asleep(); }));
    EXPECT_EQ(OverlayWindowPool::ghostSkipReason(), QStringLiteral("display asleep"));

    ASSERT_TRUE(dpms("on"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return !X11DisplayPower::asleep(); }));
    EXPECT_EQ(OverlayWindowPool::ghostSkipReason(), std::nullopt);
    OverlayWindowPool::setGhostFacts(GhostFacts::standard());
}
