// An announcing toast of the long-lived mood is ended by its own title only.
#include "KivPlus/Steps/PassingToast.h"

#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastCenter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// Shows one toast through the shared toast centre, then ends a different title, which must leave
// it visible, and its own, which must take it away.
TEST(PassingToast, EndsOnlyTheToastWithItsTitle)
{
    ToastCenter& center = ToastCenter::shared();
    center.show(QStringLiteral("Recording steps"), std::nullopt, KivMood::capturing, 660);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return center.panel() && center.panel()->isVisible(); }));
    PassingToast::end(QStringLiteral("Looking for sensitive info…"));
    EXPECT_TRUE(center.panel() && center.panel()->isVisible()) << "another toast stays";
    PassingToast::end(QStringLiteral("Recording steps"));
    // A hidden panel and a missing one both count as ended.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !center.panel() || !center.panel()->isVisible(); }));
}
