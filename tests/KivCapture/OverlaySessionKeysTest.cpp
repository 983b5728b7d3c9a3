// The keyboard side of the overlay session and its later feedback: commits with a follow-up,
// nudging, the language key, colours, live text, auto-fit and the flash.
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"
#include "tests/KivCapture/support/OverlaySessionRig.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Case = OverlayOutcome::Kind::Case;
using OverlayModifier::command;
using OverlayModifier::option;
using OverlayModifier::shift;

// Every row commits the same unfinished drag, so the outcomes differ only by key, modifier,
// purpose and sandbox. The rectangle is checked each time to show that no follow-up changes what
// is captured.
TEST(OverlaySessionKeysTest, CommitKeysGiveTheirFollowUp)
{
    struct Row {
        const char* name;
        OverlayPurpose purpose;
        quint32 key;
        quint64 modifiers;
        bool sandboxed;
        // Without a value the outcome names no follow-up of its own.
        std::optional<ThenAction> then;
        // In these rows it is set for each Ctrl commit, saving and copying included, but not for
        // plain Return or for Ctrl+Return in a sandbox.
        bool pasteDirectly;
        bool keepImage;
    };
    const OverlayPurpose area = OverlayPurpose::image(CaptureMode::area);
    const OverlayPurpose text = OverlayPurpose::ocr(OCRCaptureMode::area);
    const Row rows[] = {
        { "Ctrl+S saves", area, OverlayKey::s, command, false, ThenAction::save, true, false },
        { "Ctrl+C copies", area, OverlayKey::c, command, false, ThenAction::copy, true, false },
        { "Ctrl+Return pastes", area, OverlayKey::returnKey, command, false, ThenAction::paste, true, false },
        { "Ctrl+Enter pastes", area, OverlayKey::enter, command, false, ThenAction::paste, true, false },
        { "sandboxed: Ctrl+Return only commits", area, OverlayKey::returnKey, command, true, std::nullopt,
            false, false },
        { "Return commits", area, OverlayKey::returnKey, 0, false, std::nullopt, false, false },
        { "Alt+Return on text keeps the image", text, OverlayKey::returnKey, option, false, std::nullopt,
            false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySessionRig rig(row.purpose);
        rig.sandboxed = row.sandboxed;
        rig.begin();
        // A selection being drawn commits as well as one that waits.
        rig->mouseDown(1, 0, { 100, 100 });
        // No release follows. With the button still down the key must take the rectangle as it
        // stands, 100 by 60.
        rig->mouseDragged(0, { 200, 160 });
        rig->keyDown(row.key, row.modifiers, false);
        ASSERT_EQ(rig.outcomes.size(), 1u);
        const OverlayOutcome& outcome = rig.outcomes[0];
        EXPECT_EQ(outcome.kind.which(), Case::region);
        EXPECT_EQ(outcome.then, row.then);
        EXPECT_EQ(outcome.pasteDirectly, row.pasteDirectly);
        EXPECT_EQ(outcome.keepImage, row.keepImage);
        EXPECT_EQ(outcome.regions.value(0).second, QRectF(100, 100, 100, 60));
    }
}

// The hovered window stands in for a missing selection. In a scrolling overlay the same pointer
// position over the same window gives nothing, so Return leaves that session open.
TEST(OverlaySessionKeysTest, ReturnWithoutSelectionTakesTheHoveredWindow)
{
    struct Row {
        const char* name;
        OverlayPurpose purpose;
        QPointF pointer;
        bool window;
    };
    const Row rows[] = {
        { "over a window", OverlayPurpose::image(CaptureMode::area), { 60, 60 }, true },
        { "over the desktop", OverlayPurpose::image(CaptureMode::area), { 600, 500 }, false },
        { "scrolling overlay", OverlayPurpose::image(CaptureMode::scrolling), { 60, 60 }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySessionRig rig(row.purpose);
        rig.windows = { windowAt(3, QRectF(50, 50, 100, 100)) };
        rig.begin();
        rig.activate();
        // The pointer move is what makes the window the hovered one; Return only takes what is
        // already hovered.
        rig->pointerMoved(row.pointer);
        rig->keyDown(OverlayKey::returnKey, option, false);
        ASSERT_EQ(rig.outcomes.size(), row.window ? 1u : 0u);
        if (row.window) {
            EXPECT_EQ(rig.outcomes[0].kind.which(), Case::window);
            // Alt held with Return inverts the shadow, as it does for a click in window mode.
            EXPECT_TRUE(rig.outcomes[0].invertShadow);
        }
    }
}

// With no selection an arrow key moves the pointer itself, by warping it. With a selection it
// moves the rectangle, or resizes it when Alt is held.
TEST(OverlaySessionKeysTest, NudgesMoveAndResizeByOneDevicePixel)
{
    OverlaySessionRig rig;
    rig.begin();
    rig->pointerMoved(rig.at(1, 100, 100));
    rig->keyDown(OverlayKey::right, 0, false);
    ASSERT_EQ(rig.warps.size(), 1);
    EXPECT_EQ(rig.warps[0], rig.at(1, 100.5, 100)) << "half a point on a 2× screen";
    EXPECT_EQ(rig->pointerGlobal, rig.at(1, 100.5, 100));

    OverlaySessionRig narrow;
    AppSettings::shared().setCaptureOnRelease(false);
    narrow.begin();
    // The selection is 10 points wide and touches the screen's left edge, which both the shrinking
    // and the final move need.
    narrow.drag(narrow.at(1, 0, 10), narrow.at(1, 10, 50), option);
    narrow->keyDown(OverlayKey::left, option, false);
    narrow->keyDown(OverlayKey::left, option, false);
    // Two steps of half a point take 10 down to 9.
    EXPECT_EQ(narrow->sel->width(), 9) << "Alt+Left shrinks";
    // Thirty repeats would take off 15 points, more than the 9 left. The width reaches half a
    // point, one pixel at 2×, after 17 of them and must then hold. Repeated key events count here,
    // unlike for Space.
    for (int i = 0; i < 30; ++i)
        narrow->keyDown(OverlayKey::left, option, true);
    EXPECT_EQ(narrow->sel->width(), 0.5) << "never below one pixel";
    narrow->keyDown(OverlayKey::left, 0, false);
    // The one-pixel minimum holds for resizing, not for moving: half a point further left the
    // rectangle spans -0.5 to 0, and cutting it at the screen edge leaves no width.
    EXPECT_EQ(*narrow->sel, QRectF(0, 10, 0, 40)) << "Left at x = 0 cuts the part outside";
}

// The key looks at the first language in the setting, takes the next installed one in a fixed
// order and puts it at the front. The other languages stay behind it in their order.
TEST(OverlaySessionKeysTest, LanguageKeyCyclesThroughInstalledLanguages)
{
    struct Row {
        const char* name;
        QStringList installed;
        QStringList before;
        QStringList after;
        QString flash;
    };
    // The rows rely on this order for what comes next: ja is followed by ko, and ko wraps round to
    // vi.
    const QStringList all { "vi-VT", "en-US", "zh-Hans", "ja-JP", "ko-KR" };
    // An empty setting starts from en, so zh comes next, and en itself is not written to the list.
    // In the fourth row en is already second and moves to the front without a duplicate. In the
    // last row zh, ja and ko are not installed, so the step from en goes all the way round to vi.
    // The flash shows only the part before the hyphen.
    const Row rows[] = {
        { "all installed", all, { "ja-JP", "vi-VT" }, { "ko-KR", "ja-JP", "vi-VT" }, "Language: ko" },
        { "wraps", all, { "ko-KR" }, { "vi-VT", "ko-KR" }, "Language: vi" },
        { "empty counts as en", all, {}, { "zh-Hans" }, "Language: zh" },
        { "only installed ones", { "vi-VT", "en-US" }, { "vi-VT", "en-US" }, { "en-US", "vi-VT" },
            "Language: en" },
        { "skips missing data", { "vi-VT", "en-US" }, { "en-US" }, { "vi-VT", "en-US" }, "Language: vi" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySessionRig rig(OverlayPurpose::ocr(OCRCaptureMode::area));
        rig.installedLanguages = row.installed;
        AppSettings::shared().setOcrLanguages(row.before);
        rig.begin();
        rig->keyDown(OverlayKey::l, 0, false);
        EXPECT_EQ(AppSettings::shared().ocrLanguages(), row.after);
        ASSERT_TRUE(rig->flash);
        EXPECT_EQ(rig->flash->text, row.flash);
        EXPECT_FALSE(rig->loupeOn) << "L is the language key in a text overlay";
    }
}

TEST(OverlaySessionKeysTest, ModeAndLoupeKeys)
{
    OverlaySessionRig rig;
    rig.begin();
    rig->keyDown(OverlayKey::space, 0, false);
    EXPECT_TRUE(rig->windowMode);
    EXPECT_TRUE(ChromeModel::shared().windowMode());
    // The last argument marks a key repeat. Toggling on repeats would make the mode flicker for as
    // long as Space is held.
    rig->keyDown(OverlayKey::space, 0, true);
    EXPECT_TRUE(rig->windowMode) << "a held Space does not toggle again";
    rig->keyDown(OverlayKey::space, 0, false);
    EXPECT_FALSE(rig->windowMode);

    rig->setFrozenImage(1, OverlaySessionRig::whiteImage(1000, 600));
    // Z shows the loupe only until the key is released, while L further down switches it on until
    // something changes it.
    rig->keyDown(OverlayKey::z, 0, false);
    EXPECT_TRUE(rig->loupeVisible()) << "Z shows the large loupe with the loupe off";
    rig->keyUp(OverlayKey::z);
    EXPECT_FALSE(rig->loupeVisible());
    rig->keyDown(OverlayKey::l, 0, false);
    EXPECT_TRUE(rig->loupeVisible());
    rig->keyDown(OverlayKey::space, 0, false);
    // L left the loupe switched on, so being on and being visible are separate states.
    EXPECT_FALSE(rig->loupeVisible()) << "window mode hides the loupe";

    OverlaySessionRig text(OverlayPurpose::ocr(OCRCaptureMode::area));
    text.begin();
    // The plain key does nothing in a text overlay; with Ctrl it ends the session and asks for the
    // last recognition to be repeated.
    text->keyDown(OverlayKey::three, 0, false);
    EXPECT_TRUE(text.outcomes.empty());
    text->keyDown(OverlayKey::three, command, false);
    ASSERT_EQ(text.outcomes.size(), 1u);
    EXPECT_EQ(text.outcomes[0].kind.which(), Case::repeatOCR);
}

TEST(OverlaySessionKeysTest, ColourKeysCopyInTheChosenFormat)
{
    OverlaySessionRig rig;
    QImage frozen(1000, 600, QImage::Format_RGB32);
    frozen.fill(QColor(255, 0, 0));
    // The blue block covers only the corner around the later pointer position (50, 50), while the
    // later selection from 200 to 260 is all red. The two copied colours therefore show which key
    // read which place.
    QPainter(&frozen).fillRect(QRect(0, 0, 100, 100), QColor(0, 0, 255));
    AppSettings::shared().setColorCopyFormat(ColorCopyFormat::rgb);
    rig.begin();
    rig->setFrozenImage(1, frozen);
    rig->keyDown(OverlayKey::c, 0, false);
    EXPECT_TRUE(rig.copied.isEmpty()) << "no selection, nothing to average";
    rig->pointerMoved({ 50, 50 });
    // Tab copies the colour under the pointer and needs no selection; C averages the selected
    // area.
    rig->keyDown(OverlayKey::tab, 0, false);
    rig->mouseDown(1, option, { 200, 200 });
    rig->mouseDragged(option, { 260, 260 });
    rig->keyDown(OverlayKey::c, 0, false);
    EXPECT_EQ(rig.copied, QStringList({ "rgb(0, 0, 255)", "rgb(255, 0, 0)" }));
    ASSERT_TRUE(rig->flash);
    EXPECT_EQ(rig->flash->text, QStringLiteral("Copied rgb(255, 0, 0)"));
    // One second is short of the 1.4 s a message stays, and the further half second passes it.
    rig.clock.advance(1.0);
    EXPECT_TRUE(rig->flash);
    rig.clock.advance(0.5);
    EXPECT_FALSE(rig->flash) << "gone 1.4 s after the last message";
}

TEST(OverlaySessionKeysTest, LiveTextRunsOneRecognitionAtATimeAndEndsOnTheLastSelection)
{
    OverlaySessionRig rig(OverlayPurpose::ocr(OCRCaptureMode::area));
    QList<QSize> asked;
    // The test keeps the completion here and calls it when it likes, which makes a recognition
    // stay in flight for as long as a step needs.
    std::function<void(QList<RecognizedLine>, std::optional<QString>)> answer;
    rig.begin();
    rig->liveText = [&](const QImage& image, auto completion) {
        asked.append(image.size());
        answer = completion;
    };
    rig->setFrozenImage(1, OverlaySessionRig::whiteImage(1000, 600));
    rig->mouseDown(1, option, { 100, 100 });
    rig->mouseDragged(option, { 123, 140 });
    EXPECT_TRUE(asked.isEmpty()) << "23 points wide is too small";
    // A selection of 24 by 12 is large enough, although the one before was taller: its width of 23
    // alone ruled it out.
    rig->mouseDragged(option, { 124, 112 });
    ASSERT_EQ(asked.size(), 1);
    // These moves end at (190, 150), so the latest selection is 90 by 50 while the request in
    // flight is still for 24 by 12.
    for (int i = 0; i < 5; ++i)
        rig->mouseDragged(option, { 150.0 + i * 10, 150 });
    EXPECT_EQ(asked.size(), 1) << "one in flight";

    RecognizedLine line;
    line.text = QStringLiteral("hello");
    line.rect = QRectF(2, 2, 10, 5);
    answer({ line }, QStringLiteral("Table detected: 2 × 3"));
    // The result is applied through the main queue, so it must be drained before anything can be
    // checked.
    TestSupport::drainMainQueue();
    EXPECT_EQ(rig->liveLines.size(), 1);
    EXPECT_EQ(rig->tableLabel, QStringLiteral("Table detected: 2 × 3"));
    // The lines keep the rectangle they were recognised in, not the larger one selected since.
    EXPECT_EQ(rig->liveRect, QRectF(100, 100, 24, 12));
    EXPECT_EQ(asked.size(), 1);
    // The follow-up waits for a short delay, and the four selections in between are never asked
    // for.
    rig.clock.advance(0.08);
    ASSERT_EQ(asked.size(), 2) << "one trailing request for the latest selection";
    EXPECT_EQ(asked[1], QSize(90, 50));

    rig->end(OverlayOutcome::cancel(rig.purpose));
    // This answers the second request with no lines. Had it been applied after the end, the list
    // would be empty.
    answer({}, std::nullopt);
    TestSupport::drainMainQueue();
    EXPECT_EQ(rig->liveLines.size(), 1) << "a result after the end changes nothing";
}

TEST(OverlaySessionKeysTest, AutoFitAppliesOnlyTheNewestResultToAnUnchangedSelection)
{
    OverlaySessionRig rig;
    QImage frozen = OverlaySessionRig::whiteImage(1000, 600);
    QPainter(&frozen).fillRect(QRect(130, 140, 40, 20), Qt::black);
    AppSettings::shared().setCaptureOnRelease(false);
    rig.begin();
    rig->setFrozenImage(1, frozen);
    rig.drag({ 100, 100 }, { 300, 250 }, option);
    rig->keyDown(OverlayKey::a, 0, false);
    rig->keyDown(OverlayKey::a, 0, false);
    // Both jobs are held by the rig and must exist before either is run by index below.
    ASSERT_EQ(rig.background.size(), 2u);
    rig.background[0]();
    // The result comes back through the clock. Without this the check below would pass merely
    // because nothing had been delivered yet.
    rig.clock.runDue();
    EXPECT_EQ(*rig->sel, QRectF(100, 100, 200, 150)) << "an older request does not apply";
    rig.background[1]();
    rig.clock.runDue();
    // The selection shrinks to the exact bounds of the black block.
    EXPECT_EQ(*rig->sel, QRectF(130, 140, 40, 20));

    rig->keyDown(OverlayKey::a, 0, false);
    // The nudge moves the selection by one point on this 1× screen, from 130 to 131, while the job
    // is waiting. Applying the result would put it back to 130.
    rig->keyDown(OverlayKey::right, 0, false);
    rig.background[2]();
    rig.clock.runDue();
    EXPECT_EQ(*rig->sel, QRectF(131, 140, 40, 20)) << "a nudge in between drops the result";
}

} // namespace
