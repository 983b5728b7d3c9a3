// What the overlay shows: its labels, the pills and hints the state asks for, the chrome model's
// publishing rules, and the dimming with its clear hole, rendered offscreen.
#include "KivCapture/ChromeModel.h"
#include "KivCapture/OverlayView/KeyHintBar.h"
#include "KivCapture/OverlayView/ModePillsView.h"
#include "KivCapture/OverlayView/OverlayLabels.h"
#include "KivCapture/OverlayView/OverlayRoot.h"
#include "KivCapture/OverlayView/OverlayView.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "tests/KivCapture/support/OverlaySessionRig.h"

#include <gtest/gtest.h>

namespace {

// Labels, pills and hints are built straight from a ChromeModel and compared with expected text,
// while the dimming and repaint tests send mouse input to a session and render an OverlayRoot into
// a QImage. In the repaint tests, the test surface records the rectangles a drag step invalidates,
// and those are checked against the rendered pixels. The language and the settings are shared by
// the whole process, so a test that switches the language switches it back to English before it
// ends. In the drag tests each step starts from the selection the step before it left.
TEST(OverlayChromeGuiTest, SizeReadoutAndTextInfo)
{
    struct Row {
        QRectF selection;
        double f;
        const char* text;
    };
    // Points and pixels are rounded separately from the exact size: 100.4 shows as 100 points, but
    // 100.4 × 2 = 200.8 shows as 201 pixels, not 200. A factor of 1 drops the second half and the
    // @ suffix, since both sizes would be equal.
    const Row rows[] = {
        { QRectF(10, 10, 100.4, 50.5), 2, "100 × 51 · 201 × 101 px @2x" },
        { QRectF(10, 10, 100.4, 50.5), 1, "100 × 51 px" },
        { QRectF(0, 0, 200, 100), 1.5, "200 × 100 · 300 × 150 px @1.5x" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The expected text holds × and ·, which are outside ASCII, so it has to be read as UTF-8.
        EXPECT_EQ(OverlayLabels::plainText(OverlayLabels::sizeReadout(row.selection, row.f)),
            QString::fromUtf8(row.text));
    }
    // The text info gives pixels without a suffix: 1280 × 720 at factor 2 reads 2560 × 1440. The
    // language code passed in is shown as it is.
    EXPECT_EQ(OverlayLabels::textInfo(QRectF(0, 0, 1280, 720), 2, 3, "vi"),
        QStringLiteral("2560 × 1440 · 3 lines · vi"));
    EXPECT_EQ(
        OverlayLabels::textInfo(QRectF(0, 0, 10, 10), 1, 1, "en"), QStringLiteral("10 × 10 · 1 line · en"));
    // The interface language changes the word for the line count, while the "en" passed as an
    // argument stays in the text.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(
        OverlayLabels::textInfo(QRectF(0, 0, 10, 10), 1, 1, "en"), QStringLiteral("10 × 10 · 1 dòng · en"));
    // Later tests in the same process expect English titles, such as "Timer 1s", and would fail if
    // Vietnamese stayed set.
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(OverlayChromeGuiTest, PillsFollowPurposeAndWindowMode)
{
    using Pill = ChromeModel::Pill;
    struct Row {
        const char* name;
        OverlayPurpose purpose;
        bool windowMode;
        std::optional<Pill> selected;
    };
    // Several modes share one pill: both scrolling directions light the scrolling pill, and table
    // and repeated text light the text pill. Window mode outranks the purpose, so a scrolling
    // purpose with it on lights the window pill. In the last row no pill is lit.
    const Row rows[] = {
        { "area", OverlayPurpose::image(CaptureMode::area), false, Pill::area },
        { "scrolling upwards", OverlayPurpose::image(CaptureMode::scrollingReverse), false, Pill::scrolling },
        { "window mode", OverlayPurpose::image(CaptureMode::scrolling), true, Pill::window },
        { "table text", OverlayPurpose::ocr(OCRCaptureMode::table), false, Pill::ocrText },
        { "repeated text", OverlayPurpose::ocr(OCRCaptureMode::repeatLast), false, Pill::ocrText },
        { "QR", OverlayPurpose::ocr(OCRCaptureMode::qr), false, Pill::ocrQR },
        { "window text without window mode", OverlayPurpose::ocr(OCRCaptureMode::window), false,
            std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new model for each row keeps the window mode of one row out of the next.
        ChromeModel model(row.purpose);
        model.setWindowMode(row.windowMode);
        const QList<ModePillsView::Pill> pills = ModePillsView::pills(model);
        ASSERT_EQ(pills.size(), 5);
        std::optional<Pill> selected;
        // A second selected pill fails the check inside the loop; without that check it would just
        // replace the first and could go unnoticed.
        for (const ModePillsView::Pill& pill : pills) {
            if (pill.selected) {
                EXPECT_FALSE(selected) << "one pill at most";
                selected = pill.sends;
            }
        }
        EXPECT_EQ(selected, row.selected);
    }
}

TEST(OverlayChromeGuiTest, TimerPillNamesAtLeastOneSecond)
{
    // One model serves all the rows although it is built before the setting changes, so the
    // timer's title has to follow the current setting and not a value taken at construction.
    ChromeModel model(OverlayPurpose::image(CaptureMode::area));
    for (const auto& [seconds, title, tooltip] : std::vector<std::tuple<qint64, QString, QString>> {
             { 0, "Timer 1s", "Capture after 1 seconds" }, { -4, "Timer 1s", "Capture after 1 seconds" },
             { 10, "Timer 10s", "Capture after 10 seconds" } }) {
        AppSettings::shared().setTimerSeconds(seconds);
        // The timer is the last of the five pills, so this index depends on their order. Both 0
        // and -4 are shown as one second.
        const ModePillsView::Pill timer = ModePillsView::pills(model).at(4);
        EXPECT_EQ(timer.title, title);
        EXPECT_EQ(timer.tooltip, tooltip);
    }
    // Removes the stored value so that the 10 seconds of the last row do not carry over to other
    // tests.
    UserDefaults::standard().remove(QStringLiteral("general.timerSeconds"));
}

TEST(OverlayChromeGuiTest, HintSetsFollowTheStateAndTheBuild)
{
    struct Row {
        const char* name;
        OverlayPurpose purpose;
        bool windowMode;
        bool sandboxed;
        int count;
        bool mascot;
    };
    // A sandboxed build shows one hint fewer: 6 become 5 for text and 10 become 9 for an area.
    // Window mode shortens the list to 4 for an image purpose but leaves a text purpose at 6.
    const Row rows[] = {
        { "text", OverlayPurpose::ocr(OCRCaptureMode::area), false, false, 6, false },
        { "text in window mode keeps the text hints", OverlayPurpose::ocr(OCRCaptureMode::area), true, false,
            6, false },
        { "text, sandboxed", OverlayPurpose::ocr(OCRCaptureMode::area), false, true, 5, false },
        { "area", OverlayPurpose::image(CaptureMode::area), false, false, 10, true },
        { "area, sandboxed", OverlayPurpose::image(CaptureMode::area), false, true, 9, true },
        { "scrolling shows the area hints", OverlayPurpose::image(CaptureMode::scrolling), false, false, 10,
            true },
        { "window", OverlayPurpose::image(CaptureMode::area), true, false, 4, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChromeModel model(row.purpose);
        model.setWindowMode(row.windowMode);
        // Starts as the opposite of what is expected, so the row fails if hints() leaves the flag
        // unwritten.
        bool mascot = !row.mascot;
        const QList<KeyHintBar::Hint> hints = KeyHintBar::hints(model, row.sandboxed, &mascot);
        EXPECT_EQ(hints.size(), row.count);
        EXPECT_EQ(mascot, row.mascot);
        EXPECT_TRUE(hints.last().muted) << "Esc comes last, muted";
    }
    Lang::shared().setCurrent(AppLanguage::vi);
    ChromeModel text(OverlayPurpose::ocr(OCRCaptureMode::area));
    // The mascot pointer can be left out. The key's own label is translated too, not just its
    // description.
    EXPECT_EQ(KeyHintBar::hints(text, false).first().key, QStringLiteral("Thả chuột"));
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(OverlayChromeGuiTest, ResetPublishesOnlyChanges)
{
    ChromeModel model(OverlayPurpose::image(CaptureMode::area));
    int layouts = 0;
    int changes = 0;
    // The model reports in two ways, through plain callbacks and through a Qt signal, and each has
    // its own counter.
    model.layoutObservers.push_back([&] { ++layouts; });
    QObject::connect(&model, &ChromeModel::changed, [&] { ++changes; });
    // Same purpose and same window mode as the model already has, so neither counter may move.
    model.reset(OverlayPurpose::image(CaptureMode::area), false);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(changes, 0);
    model.reset(OverlayPurpose::ocr(OCRCaptureMode::area), false);
    EXPECT_EQ(layouts, 1);
    // The purpose is already this one, yet the observers run: setPurpose publishes without
    // comparing, unlike reset.
    model.setPurpose(OverlayPurpose::ocr(OCRCaptureMode::area));
    EXPECT_EQ(layouts, 2) << "an assignment from the session runs them again";
    bool pilled = false;
    model.onPill = [&](ChromeModel::Pill) { pilled = true; };
    // This reset changes neither purpose nor window mode, so it shows that the pill action is
    // dropped even when there is no change to publish. The call after it needs onPill to still be
    // callable.
    model.reset(OverlayPurpose::ocr(OCRCaptureMode::area), false);
    model.onPill(ChromeModel::Pill::area);
    EXPECT_FALSE(pilled) << "a reset drops the previous session's pill action";
}

TEST(OverlayChromeGuiTest, SelectionIsAClearHoleInTheDimmedScreen)
{
    OverlaySessionRig rig;
    QImage frozen(1000, 600, QImage::Format_RGB32);
    frozen.fill(QColor(200, 200, 200));
    rig.begin();
    // The image has to be in the session before the root is built, because the root is handed
    // targets[0].frozen in its constructor.
    rig->setFrozenImage(1, frozen);
    rig->mouseDown(1, OverlayModifier::option, { 300, 200 });
    // The selection is 200 × 200 from (300, 200), and the button is still down when it is
    // rendered.
    rig->mouseDragged(OverlayModifier::option, { 500, 400 });
    auto* view = new OverlayView(*rig, 0);
    OverlayRoot root(
        rig->targets[0].frozen, view, ChromeModel::shared(), nullptr, QRect(0, 0, 1000, 600), nullptr);
    QImage image(1000, 600, QImage::Format_RGB32);
    root.render(&image);
    // The centre of the selection is clear of the border and of the thirds lines, which would lie
    // near x 367 and 433.
    EXPECT_EQ(image.pixelColor(400, 300), QColor(200, 200, 200)) << "inside the selection: the frozen image";
    // Undimmed, this pixel would be 200; staying under 160 means that more than a fifth of the
    // brightness is gone.
    EXPECT_LT(image.pixelColor(100, 300).red(), 160) << "outside: dimmed";
    const QColor accent(0x2B, 0x7F, 0xFF);
    EXPECT_TRUE(image.pixelColor(300, 250) == accent || image.pixelColor(301, 250) == accent)
        << "the accent border just inside the left edge";
}

// A drag step repaints only strips around the old and the new selection, not the whole area: every
// pixel the step changes on screen must lie in what it repainted, or the old border, handles,
// thirds lines or size readout stay behind on screen.
TEST(OverlayChromeGuiTest, ADragStepRepaintsEveryPixelItChanges)
{
    struct Step {
        const char* name;
        bool corner; // the bottom-right handle, else a move from the middle
        QPointF by;
        bool keepsItsMiddle; // a point well inside stays clear of every decoration, before and after
    };
    // The steps add up. From (300, 240)–(700, 480), the corner goes to (707, 485), then to (640,
    // 430); the move gives (340, 262)–(680, 452), and the next lifts the top to 12. The far pull
    // leaves 190 × 130, and 600 to the right would end at 1130, past the screen's 1000. Changing
    // or reordering a step changes what the later ones test.
    const Step steps[] = {
        { "the corner drawn on by a few points", true, { 7, 5 }, true },
        { "the corner pulled back in", true, { -67, -55 }, true },
        { "the selection moved", false, { 40, 22 }, true },
        { "the selection moved under the screen's top: the readout goes inside", false, { 0, -250 }, false },
        { "the corner pulled far in: the thirds lines and handles move", true, { -150, -60 }, false },
        { "the selection moved to the right edge", false, { 600, 100 }, false },
    };
    // The selection stays to be adjusted after each release.
    AppSettings::shared().setCaptureOnRelease(false);
    OverlaySessionRig rig;
    QImage frozen(1000, 600, QImage::Format_RGB32);
    // Neighbouring pixels differ in red across and in green down, so a stale or shifted pixel
    // shows up, which it would not on a flat colour.
    for (int y = 0; y < frozen.height(); ++y)
        for (int x = 0; x < frozen.width(); ++x)
            frozen.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 5) & 0xff, 160));
    rig.begin();
    rig.activate();
    rig->setFrozenImage(1, frozen);
    rig->mouseDown(1, OverlayModifier::option, { 300, 240 });
    rig->mouseDragged(OverlayModifier::option, { 700, 480 });
    rig->mouseUp(OverlayModifier::option, { 700, 480 });
    auto* view = new OverlayView(*rig, 0);
    OverlayRoot root(
        rig->targets[0].frozen, view, ChromeModel::shared(), nullptr, QRect(0, 0, 1000, 600), nullptr);
    // Renders the whole root into a new image, so the result does not depend on what was
    // invalidated.
    const auto shown = [&] {
        QImage image(1000, 600, QImage::Format_RGB32);
        root.render(&image);
        return image;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(rig->sel);
        // Read from the session at each step, because the step before has moved or resized the
        // selection.
        const QPointF press = step.corner ? rig->sel->bottomRight() : rig->sel->center();
        rig->mouseDown(1, OverlayModifier::option, press);
        // A drag to the press point itself starts the drag without moving anything. What the start
        // alone changes is then already in the first picture, and its repaints are cleared below
        // before the measured step.
        rig->mouseDragged(OverlayModifier::option, press);
        const QImage before = shown();
        rig.surface->invalidated.clear();
        rig->mouseDragged(OverlayModifier::option, press + step.by);
        const QImage after = shown();
        rig->mouseUp(OverlayModifier::option, press + step.by);
        QRegion repainted;
        // Only view 0 is rendered, so rectangles for other indexes are left out. Fractional
        // rectangles are rounded outwards to take in each pixel they touch.
        for (const auto& [index, rect] : rig.surface->invalidated) {
            if (index == 0)
                repainted += rect.toAlignedRect();
        }
        int changed = 0, missed = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 1000; ++x) {
                if (before.pixel(x, y) == after.pixel(x, y))
                    continue;
                ++changed;
                missed += repainted.contains(QPoint(x, y)) ? 0 : 1;
            }
        }
        // Without this, a step that changed nothing on screen would pass with no missed pixels.
        EXPECT_GT(changed, 0);
        EXPECT_EQ(missed, 0);
        // Far from the edges, thirds lines and labels nothing changes, and nothing is repainted.
        const QRectF now = *rig->sel;
        // The point lies halfway between the left edge and the first thirds line, and a little
        // above the upper one. After the first step the selection is 407 × 245 at (300, 240), so
        // the point is (368, 311), while the thirds lines are near x 436 and y 322.
        if (step.keepsItsMiddle) {
            EXPECT_FALSE(repainted.contains(
                QPointF(now.left() + now.width() / 6, now.top() + now.height() / 4 + 10).toPoint()));
        }
    }
}

// What a drag step repaints is drawn band by band over a region of thin strips (the frozen image,
// the dimming, the thirds lines, the loupe's grid); the screen after the step must hold exactly the
// pixels of a full repaint.
TEST(OverlayChromeGuiTest, ADragStepLeavesThePixelsOfAFullRepaint)
{
    struct Step {
        const char* name;
        bool corner; // the bottom-right handle, else a move from the middle
        QPointF by;
    };
    // From (300, 140)–(700, 560) the first step gives 407 × 425 and the second 257 × 365. The last
    // would end at (1198, 628), beyond both the right and the bottom edge of the screen.
    const Step steps[] = {
        { "the corner drawn on by a few points", true, { 7, 5 } },
        { "the corner pulled far in", true, { -150, -60 } },
        { "the selection moved by an odd amount", false, { 41, 23 } },
        { "the selection moved to the right edge", false, { 600, 100 } },
    };
    AppSettings::shared().setCaptureOnRelease(false);
    OverlaySessionRig rig;
    QImage frozen(1000, 600, QImage::Format_RGB32);
    for (int y = 0; y < frozen.height(); ++y)
        for (int x = 0; x < frozen.width(); ++x)
            frozen.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 5) & 0xff, 160));
    rig.begin();
    rig.activate();
    rig->setFrozenImage(1, frozen);
    // L turns the loupe on before the selection is drawn, so the session has it on through all the
    // steps.
    rig->keyDown(OverlayKey::l, 0, false);
    rig->mouseDown(1, OverlayModifier::option, { 300, 140 });
    rig->mouseDragged(OverlayModifier::option, { 700, 560 });
    rig->mouseUp(OverlayModifier::option, { 700, 560 });
    auto* view = new OverlayView(*rig, 0);
    OverlayRoot root(
        rig->targets[0].frozen, view, ChromeModel::shared(), nullptr, QRect(0, 0, 1000, 600), nullptr);
    const auto shown = [&] {
        QImage image(1000, 600, QImage::Format_RGB32);
        root.render(&image);
        return image;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(rig->sel);
        const QPointF press = step.corner ? rig->sel->bottomRight() : rig->sel->center();
        rig->mouseDown(1, OverlayModifier::option, press);
        rig->mouseDragged(OverlayModifier::option, press);
        // Holds the screen as it was before the step; the partial repaint below is painted over
        // it.
        QImage screen = shown();
        rig.surface->invalidated.clear();
        rig->mouseDragged(OverlayModifier::option, press + step.by);
        QRegion repainted;
        for (const auto& [index, rect] : rig.surface->invalidated) {
            if (index == 0)
                repainted += rect.toAlignedRect();
        }
        // QWidget::render takes an empty region to mean the whole widget, so without this stop a
        // step that invalidated nothing would get a full repaint and pass.
        ASSERT_FALSE(repainted.isEmpty());
        // The step's repaint over the screen as it was, as the window's backing store keeps it.
        // (render places the region's top-left corner at the offset it is given)
        root.render(&screen, repainted.boundingRect().topLeft(), repainted);
        // Taken before the button is released, so that both pictures show the same moment of the
        // drag.
        const QImage full = shown();
        rig->mouseUp(OverlayModifier::option, press + step.by);
        int differing = 0;
        // The whole screen is compared, which catches pixels left out of the region as well as
        // pixels inside it that were drawn differently.
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                differing += screen.pixel(x, y) != full.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
