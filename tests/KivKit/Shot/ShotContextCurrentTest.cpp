// The capture context where there is no X server: the machine facts are there, the frontmost
// application and the window title are not.
#include "KivKit/Shot/ShotContext.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(ShotContextCurrentTest, WithoutADisplayOnlyTheMachineIsKnown)
{
    const ShotContext context = ShotContext::current();
    EXPECT_FALSE(context.appName);
    EXPECT_FALSE(context.appVersion);
    EXPECT_FALSE(context.bundleID);
    EXPECT_FALSE(context.windowTitle);
    EXPECT_FALSE(context.url);
    EXPECT_FALSE(context.note);
    EXPECT_FALSE(context.screenResolution);
    ASSERT_TRUE(context.osVersion);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(*context.osVersion).hasMatch())
        << context.osVersion->toStdString();
    // Present, possibly empty where the firmware names no model.
    EXPECT_TRUE(context.machineModel.has_value());
}

TEST(ShotContextCurrentTest, WindowTitleWithoutAccessCompletesWithNoneBeforeReturning)
{
    bool called = false;
    std::optional<QString> title = QStringLiteral("unset");
    ShotContext::fetchWindowTitle(1, [&](std::optional<QString> value) {
        called = true;
        title = value;
    });
    EXPECT_TRUE(called);
    EXPECT_FALSE(title);
}

} // namespace
