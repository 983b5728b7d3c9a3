// The GIF window's texts and live preview clock, and its controls writing the model.
#include "KivPlus/GIF/GifModel.h"
#include "KivPlus/GIF/GifPreview.h"
#include "KivPlus/GIF/GifView.h"

#include "KivKit/Language/Lang.h"
#include "KivPlus/Kit/PlusTrack.h"
#include "tests/KivPlus/support/PlusEditors.h"

#include <gtest/gtest.h>

TEST(GifViewGuiTest, HoldTitleHasOneDecimal)
{
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(GifView::holdTitle(1.2), QStringLiteral("Hold · 1.2 s per side"));
    EXPECT_EQ(GifView::holdTitle(3), QStringLiteral("Hold · 3.0 s per side"));
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(GifView::holdTitle(0.5), QStringLiteral("Giữ · 0.5 giây mỗi bên"));
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(GifViewGuiTest, PreviewRunsOnTheWallClockCycle)
{
    EditorWindowController* editor = PlusEditors::open(200, 100);
    GifView view(*editor, {});
    GifModel& model = view.model();
    model.setStyle(GifStyle::wipe);
    model.setHold(3);
    GifPreview* preview = view.findChild<GifPreview*>();
    ASSERT_TRUE(preview);
    // A 7.2 s cycle: the ramp's middle lies 3.3 s into it, wherever the cycle started.
    EXPECT_NEAR(preview->progressAt(72 * 100 + 3.3), 0.5, 1e-6);
    EXPECT_NEAR(preview->progressAt(72 * 100 + 5), 1, 1e-6);
    model.setStyle(GifStyle::cut);
    EXPECT_EQ(preview->progressAt(6 * 100 + 2.9), 0);
    EXPECT_EQ(preview->progressAt(6 * 100 + 3.1), 1);
    // The slider writes the model and its title follows.
    PlusTrack* track = view.findChild<PlusTrack*>();
    ASSERT_TRUE(track);
    emit track->valueChanged(1.2);
    EXPECT_EQ(model.hold(), 1.2);
    EXPECT_EQ(track->title(), QStringLiteral("Hold · 1.2 s per side"));
    PlusEditors::closeAll();
}
