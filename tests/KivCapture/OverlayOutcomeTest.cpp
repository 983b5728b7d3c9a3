// The values that cross between the selection overlay and the capture controller.
#include "KivCapture/OverlayOutcome.h"

#include <gtest/gtest.h>

namespace {

TEST(OverlayOutcomeTest, ScrollingPurposes)
{
    struct Row {
        OverlayPurpose purpose;
        bool scrolling;
    };
    // Scrolling depends on the mode within each kind: three image modes and one text mode count.
    // Append and window captures do not, nor do the area modes of either kind.
    const Row rows[] = {
        { OverlayPurpose::image(CaptureMode::scrolling), true },
        { OverlayPurpose::image(CaptureMode::scrollingReverse), true },
        { OverlayPurpose::image(CaptureMode::scrollingHorizontal), true },
        { OverlayPurpose::ocr(OCRCaptureMode::scrolling), true },
        { OverlayPurpose::image(CaptureMode::area), false },
        { OverlayPurpose::image(CaptureMode::window), false },
        { OverlayPurpose::image(CaptureMode::append), false },
        { OverlayPurpose::ocr(OCRCaptureMode::qr), false },
        { OverlayPurpose::ocr(OCRCaptureMode::area), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.purpose.isImage() ? "image" : "ocr");
        EXPECT_EQ(row.purpose.isScrolling(), row.scrolling);
    }
}

TEST(OverlayOutcomeTest, PurposesAreEqualByKindAndMode)
{
    EXPECT_EQ(OverlayPurpose::image(CaptureMode::area), OverlayPurpose::image(CaptureMode::area));
    EXPECT_NE(OverlayPurpose::image(CaptureMode::area), OverlayPurpose::image(CaptureMode::append));
    // The same position in the two mode lists is not the same purpose.
    EXPECT_NE(OverlayPurpose::image(CaptureMode::area), OverlayPurpose::ocr(OCRCaptureMode::area));
    // A purpose holds the mode of its own kind only; the accessor for the other kind comes back
    // empty, so callers have to test it before use.
    EXPECT_EQ(OverlayPurpose::ocr(OCRCaptureMode::table).ocrMode(), OCRCaptureMode::table);
    EXPECT_FALSE(OverlayPurpose::ocr(OCRCaptureMode::table).captureMode());
}

TEST(OverlayOutcomeTest, CancelOutcomeCarriesOnlyThePurpose)
{
    // The purpose is a scrolling one to show that cancel hands back the purpose it was given,
    // while the target, the regions and the options stay empty or false.
    const OverlayPurpose changed = OverlayPurpose::image(CaptureMode::scrolling);
    const OverlayOutcome outcome = OverlayOutcome::cancel(changed);
    EXPECT_EQ(outcome.kind.which(), OverlayOutcome::Kind::Case::cancel);
    EXPECT_EQ(outcome.purpose, changed);
    EXPECT_FALSE(outcome.target);
    EXPECT_TRUE(outcome.regions.isEmpty());
    EXPECT_FALSE(outcome.keepImage);
    EXPECT_FALSE(outcome.pasteDirectly);
    EXPECT_FALSE(outcome.invertShadow);
    EXPECT_FALSE(outcome.then);
}

TEST(OverlayOutcomeTest, WindowKindCarriesItsWindow)
{
    // The two windows differ in nothing but the id, 7 against 8, so the inequality below proves
    // that comparing kinds looks at the window carried and not just at the case.
    WindowInfo a;
    a.id = 7;
    WindowInfo b = a;
    b.id = 8;
    EXPECT_EQ(OverlayOutcome::Kind::window(a), OverlayOutcome::Kind::window(a));
    EXPECT_NE(OverlayOutcome::Kind::window(a), OverlayOutcome::Kind::window(b));
    EXPECT_NE(OverlayOutcome::Kind::window(a), OverlayOutcome::Kind::region());
    EXPECT_EQ(OverlayOutcome::Kind::window(a).windowInfo(), a);
    // A kind without a window gives an empty windowInfo, not a default WindowInfo that could be
    // taken for a real one.
    EXPECT_FALSE(OverlayOutcome::Kind::screen().windowInfo());
}

} // namespace
