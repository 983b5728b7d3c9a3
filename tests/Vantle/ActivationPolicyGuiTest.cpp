#include "Vantle/ActivationPolicy.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <gtest/gtest.h>

using Policy = ActivationPolicy::Policy;

TEST(ActivationPolicyGuiTest, OnlyPlainTitledWindowsAtTheNormalLevelCount)
{
    struct Row {
        const char* name;
        Qt::WindowFlags flags;
        bool counts;
    };
    const Row rows[] = {
        { "plain window", Qt::Window, true },
        { "window with its own title bar hints", Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, true },
        { "untitled window", Qt::Window | Qt::FramelessWindowHint, false },
        { "kept on top", Qt::Window | Qt::WindowStaysOnTopHint, false },
        { "outside the window manager", Qt::Window | Qt::X11BypassWindowManagerHint, false },
        { "HUD panel", Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus, false },
        { "titled tool window", Qt::Tool, false },
        { "dialog", Qt::Dialog, false },
        { "popup menu", Qt::Popup, false },
        { "tip", Qt::ToolTip, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window(nullptr, row.flags);
        EXPECT_EQ(ActivationPolicy::countsForDock(&window), row.counts);
    }
    // The tray icon's own window never counts, whatever else it is.
    ActivationPolicy::WindowTraits tray { .titled = true, .panel = false, .level = 0, .statusBarWindow = true };
    EXPECT_FALSE(ActivationPolicy::countsForDock(tray));
    tray.statusBarWindow = false;
    EXPECT_TRUE(ActivationPolicy::countsForDock(tray));
    EXPECT_FALSE(ActivationPolicy::countsForDock(static_cast<const QWidget*>(nullptr)));
}

namespace {

// A window whose close can be refused, as an editor with unsaved changes does.
class RefusingWindow : public QWidget {
public:
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

void activate(QWidget& window)
{
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &event);
    TestSupport::drainMainQueue();
}

} // namespace

TEST(ActivationPolicyGuiTest, SwitchesWithTheTitledWindowsOnScreen)
{
    ActivationPolicy policy;
    policy.observeWindows();
    EXPECT_EQ(policy.policy(), Policy::accessory);

    // A panel becoming active never brings the application mode.
    QWidget hud(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    hud.show();
    activate(hud);
    EXPECT_EQ(policy.policy(), Policy::accessory);

    RefusingWindow first;
    first.show();
    activate(first);
    EXPECT_EQ(policy.policy(), Policy::regular);

    RefusingWindow second;
    second.show();
    activate(second);

    // Closing a panel while titled windows are open changes nothing.
    hud.close();
    TestSupport::drainMainQueue();
    EXPECT_EQ(policy.policy(), Policy::regular);

    // A refused close is no close.
    first.refuse = true;
    second.close();
    TestSupport::drainMainQueue();
    EXPECT_EQ(policy.policy(), Policy::regular);
    first.close();
    TestSupport::drainMainQueue();
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(policy.policy(), Policy::regular);

    // The last titled window closing ends the application mode.
    first.refuse = false;
    first.close();
    TestSupport::drainMainQueue();
    EXPECT_EQ(policy.policy(), Policy::accessory);

    // Minimising the only titled window ends it too; hiding without closing does not.
    first.show();
    activate(first);
    EXPECT_EQ(policy.policy(), Policy::regular);
    first.hide();
    TestSupport::drainMainQueue();
    EXPECT_EQ(policy.policy(), Policy::regular);
    first.show();
    first.setWindowState(Qt::WindowMinimized);
    TestSupport::drainMainQueue();
    EXPECT_EQ(policy.policy(), Policy::accessory);
    EXPECT_TRUE(first.isMinimized());
}

TEST(ActivationPolicyGuiTest, ScansLookAtEveryWindowNotTheNotifiedOne)
{
    ActivationPolicy policy;
    QWidget window;
    window.show();
    QWidget other;
    other.show();
    // The window that went away is left out even though it is still on screen.
    policy.setActivationPolicy(Policy::regular);
    policy.dropDockIfNoWindows(&window);
    EXPECT_EQ(policy.policy(), Policy::regular); // `other` still counts
    other.hide();
    policy.dropDockIfNoWindows(&window);
    EXPECT_EQ(policy.policy(), Policy::accessory);
    // Entering looks for any counting window on screen.
    window.hide();
    policy.enterDockIfWindows();
    EXPECT_EQ(policy.policy(), Policy::accessory);
    window.show();
    policy.enterDockIfWindows();
    EXPECT_EQ(policy.policy(), Policy::regular);
}
