// The desktop's own events reach the capture path's warm-up: the window manager switching the
// virtual desktop and another program's window becoming the active one.
#include "Platform/DesktopEvents.h"
#include "TestDesktop.h"
#include "TestSupport.h"

#include <QList>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Event = DesktopEvents::Event;

TEST(DesktopEventsX11Test, DesktopSwitchesAndOtherProgramsComingForwardAreTold)
{
    DesktopEvents events;
    QList<Event> told;
    QObject::connect(&events, &DesktopEvents::occurred, [&](Event event) { told.append(event); });
    const auto xdotool = [](const QStringList& arguments) {
        EXPECT_EQ(TestDesktop::run(QStringLiteral("xdotool"), arguments), 0)
            << arguments.join(' ').toStdString();
    };
    const auto toldOnce = [&](Event event) {
        TestSupport::waitUntil([&] { return told.contains(event); });
        // Anything more would come within a moment.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(150));
        return told.count(event);
    };

    // Two desktops for the switch; the server is shared with other tests, so the count goes back.
    QProcess count;
    count.start(QStringLiteral("xdotool"), { QStringLiteral("get_num_desktops") });
    count.waitForFinished();
    const int desktops = std::max(1, QString::fromLatin1(count.readAllStandardOutput()).trimmed().toInt());
    const auto restore = qScopeGuard([&] {
        xdotool({ QStringLiteral("set_num_desktops"), QString::number(desktops) });
    });
    xdotool({ QStringLiteral("set_num_desktops"), QStringLiteral("2") });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(150));
    told.clear();
    xdotool({ QStringLiteral("set_desktop"), QStringLiteral("1") });
    EXPECT_EQ(toldOnce(Event::spaceChanged), 1);
    told.clear();
    xdotool({ QStringLiteral("set_desktop"), QStringLiteral("0") });
    EXPECT_EQ(toldOnce(Event::spaceChanged), 1);

    TestDesktop::PeerWindow first(QStringLiteral("first program"), QRect(40, 40, 200, 120));
    TestDesktop::PeerWindow second(QStringLiteral("second program"), QRect(300, 40, 200, 120));
    ASSERT_TRUE(first.ready() && second.ready());
    for (const TestDesktop::PeerWindow* peer : { &first, &second }) {
        SCOPED_TRACE(peer->id());
        told.clear();
        xdotool({ QStringLiteral("windowactivate"), QString::number(peer->id()) });
        EXPECT_EQ(toldOnce(Event::applicationActivated), 1);
        EXPECT_FALSE(told.contains(Event::spaceChanged));
    }
    // The same window again is nothing new.
    told.clear();
    xdotool({ QStringLiteral("windowactivate"), QString::number(second.id()) });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(told.contains(Event::applicationActivated));
}

} // namespace
