/*
 * Checks the kit's controls in two ways: the static functions that pick colours are compared with
 * tables, and widgets are drawn into an image whose single pixels are compared with the theme.
 * Pointer input is made by sending events straight to a widget, so no window needs to be shown.
 * Controls built with a palette flag keep it, while those placed in a window without one take its
 * scheme, or the desktop's if it has none. That last case goes through the shared Appearance, so a
 * test that sets a preference there has to put it back.
 */
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/EdKbd.h"
#include "KivKit/UI/EdSegmented.h"
#include "KivKit/UI/EdSurface.h"
#include "KivKit/UI/HUDBackground.h"
#include "KivKit/UI/IconToolButton.h"
#include "KivKit/UI/KbdChip.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivSegmented.h"
#include "KivKit/UI/KivToggle.h"
#include "KivKit/UI/Theme.h"
#include "KivKit/UI/WarningBanner.h"
#include "tests/KivKit/support/PixelProbe.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

// Draws a widget that was never shown, at one image pixel per unit, so that probe points are
// widget coordinates. The ground shows through wherever the widget paints nothing or paints with
// transparency.
QImage render(QWidget& widget, const QColor& ground = Qt::transparent)
{
    widget.ensurePolished();
    // A top-level widget nobody has sized reports 640 x 480, so that counts as having no size and
    // the size hint is used. A size set by a test is kept, unless it is exactly this one.
    if (widget.size().isEmpty() || widget.size() == QSize(640, 480))
        widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the widget's background
    // first, which would hide the ground the blending checks rely on.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Sends the enter or leave event itself, so the result does not depend on where the real pointer
// is. The hover stays until a leave is sent.
void hoverOver(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&widget, &event);
    }
}

// Sends a press and a release at one point straight to the widget and returns when both are
// handled. The widget's own handlers decide whether the point counts, which the toggle tests rely
// on.
void clickAt(QWidget& widget, QPointF point)
{
    QMouseEvent press(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // On release the left button is the one that changed but is no longer held, hence NoButton for
    // the held ones.
    QMouseEvent release(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

QColor withAlpha(QColor color, double alpha)
{
    // The colour came in by value, so the theme's own colour is left as it was.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

TEST(KitControlsGuiTest, ButtonColours)
{
    const QColor clear(Qt::transparent);
    const QColor white(Qt::white);
    struct Row {
        const char* name;
        KivButtonKind kind;
        bool dark;
        bool hovered;
        KivButton::Colors expected;
    };
    // Only the secondary kind has colours for each palette. The other kinds have one row with the
    // dark flag and one without, and their expected colours come from the same family in both.
    const Row rows[] = {
        { "primary", KivButtonKind::primary, false, false, { Theme::ink(), Theme::accent(), clear } },
        { "primary hovered", KivButtonKind::primary, true, true,
            { Theme::ink(), Theme::accentDeep(), clear } },
        { "secondary light", KivButtonKind::secondary, false, false,
            { Theme::ink(), white, Theme::cloud() } },
        { "secondary light hovered", KivButtonKind::secondary, false, true,
            { Theme::ink(), Theme::mist(), Theme::cloud() } },
        { "secondary dark", KivButtonKind::secondary, true, false, { Theme::snow(), Theme::steel(), clear } },
        { "secondary dark hovered", KivButtonKind::secondary, true, true,
            { Theme::snow(), Theme::colorFromHex(0x323B63), clear } },
        { "danger", KivButtonKind::danger, false, false, { white, Theme::red(), clear } },
        { "danger hovered", KivButtonKind::danger, true, true,
            { white, withAlpha(Theme::red(), 0.9), clear } },
        { "lime", KivButtonKind::lime, true, false, { Theme::ink(), Theme::lime(), clear } },
        { "lime hovered", KivButtonKind::lime, false, true,
            { Theme::ink(), withAlpha(Theme::lime(), 0.9), clear } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const KivButton::Colors c = KivButton::colors(row.kind, row.dark, row.hovered);
        EXPECT_EQ(c.foreground, row.expected.foreground);
        // Compared as 8 bits per channel, which evens out the finer alpha QColor stores for values
        // such as 0.9.
        EXPECT_EQ(c.fill.rgba(), row.expected.fill.rgba());
        // A border with zero alpha means no border, whatever its other channels hold; the colour
        // is compared only where a border is expected.
        EXPECT_EQ(c.border.alpha() > 0, row.expected.border.alpha() > 0);
        if (row.expected.border.alpha() > 0) {
            EXPECT_EQ(c.border, row.expected.border);
        }
    }
}

TEST(KitControlsGuiTest, ButtonOpacityAndDrawing)
{
    KivButton button(QStringLiteral("Save"), KivButtonKind::primary, false, 32);
    EXPECT_EQ(button.sizeHint().height(), 32);
    EXPECT_EQ(button.drawOpacity(), 1.0);
    button.setDown(true);
    EXPECT_EQ(button.drawOpacity(), 0.85);
    button.setEnabled(false);
    EXPECT_EQ(button.drawOpacity(), 0.45) << "disabled wins over pressed";

    // Light secondary: a cloud border around white; dark: steel without border.
    KivButton light(QStringLiteral("Cancel"), KivButtonKind::secondary, false, 32);
    const QImage lightImage = render(light);
    // A y of 0.5 falls in the top row of pixels, where the border runs, and the middle of the
    // width keeps clear of the rounded corners.
    EXPECT_TRUE(PixelProbe::sameRgb(lightImage, lightImage.width() / 2, 0.5, Theme::cloud(), 12));
    // An x of 6 lies in the 12 of padding before the label, so no letter can cover the probe; 16
    // is half of the height of 32.
    EXPECT_TRUE(PixelProbe::is(lightImage, 6, 16, Qt::white));
    KivButton dark(QStringLiteral("Cancel"), KivButtonKind::secondary, true, 32);
    const QImage darkImage = render(dark);
    EXPECT_TRUE(PixelProbe::is(darkImage, 6, 16, Theme::steel()));
    EXPECT_TRUE(PixelProbe::sameRgb(darkImage, darkImage.width() / 2, 0.5, Theme::steel()))
        << PixelProbe::describe(PixelProbe::at(darkImage, darkImage.width() / 2, 0.5)).toStdString() << " "
        << darkImage.width();
    hoverOver(dark, true);
    EXPECT_TRUE(dark.isHovered());
    // Drawn anew after the enter event, since an image made earlier would still hold the colour
    // without hover.
    EXPECT_TRUE(PixelProbe::is(render(dark), 6, 16, Theme::colorFromHex(0x323B63)));
    hoverOver(dark, false);
    EXPECT_FALSE(dark.isHovered());

    // A disabled primary button draws its accent at 45 % over white.
    KivButton disabled(QStringLiteral("Go"), KivButtonKind::primary, false, 32);
    disabled.setEnabled(false);
    const QColor seen = PixelProbe::at(render(disabled, Qt::white), 6, 16);
    // 0.45 * 107 is 48.15 and 0.55 * 255 is 140.25, together 188.4, so a green from 186 to 191
    // passes.
    EXPECT_NEAR(seen.green(), 0.45 * 107 + 0.55 * 255, 3);

    // Padding 12 each side of the label.
    KivButton wide(QStringLiteral("Rename"), KivButtonKind::primary, true, 28);
    // The label's width is rounded up before the padding is added, so a label of 47.3 would give
    // 48 + 24 = 72 and not be clipped.
    EXPECT_EQ(wide.sizeHint().width(),
        static_cast<int>(
            std::ceil(QFontMetricsF(Theme::nsUIFont(13, QFont::DemiBold)).horizontalAdvance("Rename")) + 24));
}

TEST(KitControlsGuiTest, ButtonsWithoutPaletteFollowTheWindowAppearance)
{
    QWidget window;
    // No palette flag is passed, so the button has to find its scheme through its parent each
    // time.
    auto* button = new EdButton(QStringLiteral("Cancel"), KivButtonKind::secondary, 28, &window);
    Appearance::setScheme(&window, Appearance::Scheme::dark);
    EXPECT_TRUE(button->usesDarkPalette());
    EXPECT_TRUE(PixelProbe::is(render(*button), 6, 14, Theme::steel()));
    Appearance::setScheme(&window, Appearance::Scheme::light);
    EXPECT_FALSE(button->usesDarkPalette());
    EXPECT_TRUE(PixelProbe::is(render(*button), 6, 14, Qt::white));
    // With no scheme of its own the window follows the desktop.
    Appearance::setScheme(&window, std::nullopt);
    // Hands the preference over directly, without a portal on the bus: 1 is dark, 2 is light and 0
    // is none.
    Appearance::shared().applyDesktopPreference(1);
    EXPECT_TRUE(button->usesDarkPalette());
    Appearance::shared().applyDesktopPreference(2);
    EXPECT_FALSE(button->usesDarkPalette());
    // Puts the shared Appearance back to no preference; otherwise the light set above would carry
    // over into later tests.
    Appearance::shared().applyDesktopPreference(0);
}

TEST(KitControlsGuiTest, IconToolButton)
{
    const QColor clear(Qt::transparent);
    struct Row {
        const char* name;
        bool selected;
        bool dark;
        bool hovered;
        QColor icon;
        QColor fill;
    };
    // Being selected outranks both the palette and the pointer: the two selected rows expect the
    // same ink on accent.
    const Row rows[] = {
        { "selected", true, false, false, Theme::ink(), Theme::accent() },
        { "selected stays accent under the pointer", true, true, true, Theme::ink(), Theme::accent() },
        { "dark", false, true, false, Theme::snow(), clear },
        { "dark hovered", false, true, true, Theme::snow(), Theme::steel() },
        { "light", false, false, false, Theme::colorFromHex(0x1D2333), clear },
        { "light hovered", false, false, true, Theme::colorFromHex(0x1D2333), Theme::colorFromHex(0xE3E6EB) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The icon colour comes first in the result and the fill second; swapping the names would
        // swap the two checks.
        const auto [icon, fill] = IconToolButton::colors(row.selected, row.dark, row.hovered);
        EXPECT_EQ(icon, row.icon);
        EXPECT_EQ(fill.rgba(), row.fill.rgba());
    }

    int clicks = 0;
    QWidget window;
    // The nullopt in the place of the palette flag makes the button follow its window; the button
    // built further down passes true there and has no window to ask.
    auto* button = new IconToolButton(
        false, QStringLiteral("Pen (Ctrl+P)"), 32, std::nullopt, [&] { ++clicks; },
        SVGIcon::symbol("pencil.tip", {}, 18), &window);
    EXPECT_EQ(button->size(), QSize(32, 32));
    button->click();
    EXPECT_EQ(clicks, 1);
    Appearance::setScheme(&window, Appearance::Scheme::dark);
    EXPECT_TRUE(button->usesDarkPalette());
    Appearance::setScheme(&window, Appearance::Scheme::light);
    EXPECT_FALSE(button->usesDarkPalette());
    hoverOver(*button, true);
    // Two in from the left edge at half height, clear of the icon, so the probe sees the fill.
    EXPECT_TRUE(PixelProbe::is(render(*button), 2, 16, Theme::colorFromHex(0xE3E6EB)));
    button->setSelected(true);
    // The pointer is still over the button, as no leave was sent, so this also shows accent
    // winning over the hover fill when drawn.
    EXPECT_TRUE(PixelProbe::is(render(*button), 2, 16, Theme::accent()));
    IconToolButton fixedDark(
        false, QStringLiteral("Pen"), 28, true, {}, SVGIcon::symbol("pencil.tip", {}, 16));
    EXPECT_TRUE(fixedDark.usesDarkPalette());
}

TEST(KitControlsGuiTest, SegmentedPicker)
{
    // The first and third options share the value "png" under different titles, which is what the
    // check on equal values needs.
    const QList<KivSegmented::Option> options { { QStringLiteral("png"), QStringLiteral("PNG") },
        { QStringLiteral("jpeg"), QStringLiteral("JPEG") },
        { QStringLiteral("png"), QStringLiteral("PNG again") } };
    KivSegmented picker(options, QStringLiteral("webp"), false);
    picker.resize(300, 30);
    EXPECT_EQ(picker.sizeHint().height(), 30);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(picker.isSegmentSelected(i)) << "a value no option has selects none";
    QVariantList changes;
    // Connected after the picker was built, so the list holds only what the click below causes.
    QObject::connect(
        &picker, &KivSegmented::selectionChanged, [&](const QVariant& value) { changes << value; });
    // Three segments share the width of 300, so each takes 100 and x 150 is the middle of the
    // second, "jpeg".
    clickAt(picker, QPointF(150, 15));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0), QVariant(QStringLiteral("jpeg")));
    EXPECT_EQ(picker.selection(), QVariant(QStringLiteral("jpeg")));
    picker.setSelection(QStringLiteral("png"));
    EXPECT_TRUE(picker.isSegmentSelected(0));
    EXPECT_TRUE(picker.isSegmentSelected(2)) << "every equal value is selected";
    EXPECT_FALSE(picker.isSegmentSelected(1));
    // Segment 1 starts where segment 0 ends, at 1 * 100, and fills the full height.
    EXPECT_EQ(picker.segmentRect(1), QRectF(100, 0, 100, 30));

    // Colours: light selected ink on white text; dark steel with snow; accent on both palettes.
    const QImage light = render(picker);
    // The value is "png" by now, so segment 0 is filled and segment 1 is not. A y of 4 is above
    // the titles, so only the fill is seen.
    EXPECT_TRUE(PixelProbe::is(light, 20, 4, Theme::ink()));
    EXPECT_TRUE(PixelProbe::is(light, 120, 4, Qt::white));
    KivSegmented darkPicker(options, QStringLiteral("jpeg"), true);
    darkPicker.resize(300, 30);
    const QImage dark = render(darkPicker);
    EXPECT_TRUE(PixelProbe::is(dark, 120, 4, Theme::steel()));
    // Segment 0 is not selected here, so this shows what an unselected segment looks like on the
    // dark palette.
    EXPECT_TRUE(PixelProbe::is(dark, 20, 4, Theme::night()));
    KivSegmented accented(options, QStringLiteral("jpeg"), true, Theme::sun());
    accented.resize(300, 30);
    EXPECT_TRUE(PixelProbe::is(render(accented), 120, 4, Theme::sun()));
    // An accent changes the title as well: the same selected segment on the light palette has ink
    // here and white without an accent.
    EXPECT_EQ(KivSegmented::segmentColors(true, false, Theme::sun()).title, Theme::ink());
    EXPECT_EQ(KivSegmented::segmentColors(true, true, std::nullopt).title, Theme::snow());
    EXPECT_EQ(KivSegmented::segmentColors(true, false, std::nullopt).title, QColor(Qt::white));
    EXPECT_EQ(KivSegmented::segmentColors(false, true, std::nullopt).title, Theme::snow());
    EXPECT_EQ(KivSegmented::rowColors(false).second, Theme::cloud());

    // The editor's picker follows the window.
    QWidget window;
    // Takes no dark flag; its palette comes from the window's scheme, which is set only after the
    // picker exists.
    auto* edPicker = new EdSegmented(options, QStringLiteral("png"), &window);
    Appearance::setScheme(&window, Appearance::Scheme::dark);
    EXPECT_TRUE(edPicker->usesDarkPalette());
}

TEST(KitControlsGuiTest, ToggleFlipsOnlyFromTheSwitch)
{
    KivToggle toggle(QStringLiteral("Play a sound"), false);
    // The size has to be set first, since the click points and the place of the switch are worked
    // out from it.
    toggle.resize(toggle.sizeHint());
    int toggled = 0;
    QObject::connect(&toggle, &QAbstractButton::toggled, [&] { ++toggled; });
    clickAt(toggle, QPointF(5, toggle.height() / 2.0)); // on the label
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled, 0);
    // The click goes to the centre of the switch's own rectangle, so it hits wherever the label's
    // width has pushed the switch.
    clickAt(toggle, toggle.switchRect().center());
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.switchRect().size(), QSizeF(40, 24));
    EXPECT_EQ(KivToggle::trackColor(true), Theme::accent());
    EXPECT_EQ(KivToggle::trackColor(false), Theme::colorFromHex(0xC9D0E0));
    // The knob slides to the far end within 0.12 s.
    EXPECT_LT(toggle.knobPosition(), 1.0);
    // The limit is far above the 0.12 s of the slide so that a busy machine does not fail it; the
    // knob must end at exactly 1.0.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return toggle.knobPosition() == 1.0; }, std::chrono::milliseconds(1000)));
    const QImage image = render(toggle);
    const QRectF track = toggle.switchRect();
    // The switch is 24 high, so a knob resting at an end has its centre 12 in from it, here at 28
    // of the 40.
    EXPECT_TRUE(
        PixelProbe::is(image, track.right() - 12, track.center().y(), Qt::white)); // the knob, trailing
    // 5 in from the leading edge is bare track once the knob has moved to the other end.
    EXPECT_TRUE(PixelProbe::is(image, track.left() + 5, track.center().y(), Theme::accent()));
}

// A panel refreshing its switches sets them under a QSignalBlocker: no `toggled` reaches the
// switch, and the knob must still stand where the state is, and a click must still flip it.
TEST(KitControlsGuiTest, ToggleDrawsItsStateWhateverTheSignals)
{
    // Tells from the drawn pixels, not from knobPosition(), at which end the knob stands, so
    // drawing and state are checked apart.
    const auto knobAtTrailingEnd = [](KivToggle& toggle) {
        const QImage image = render(toggle);
        const QRectF track = toggle.switchRect();
        const bool trailing = PixelProbe::is(image, track.right() - 12, track.center().y(), Qt::white);
        const bool leading = PixelProbe::is(image, track.left() + 12, track.center().y(), Qt::white);
        // White must show at exactly one end. A knob drawn halfway, or a picture that is white at
        // both, fails here instead of passing for an answer.
        EXPECT_NE(trailing, leading);
        return trailing;
    };
    struct Row {
        const char* name;
        bool startsOn;
        bool midSlide; // the blocked change comes while the knob still slides from a click
    };
    const Row rows[] = {
        { "off, set on while blocked", false, false },
        { "on, set off while blocked", true, false },
        { "set back while sliding", false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KivToggle toggle(QStringLiteral("Shadow"), row.startsOn);
        toggle.resize(toggle.sizeHint());
        // The state the switch should show after the blocked change; the row that changes it in
        // mid-slide goes back to where it started.
        bool target = !row.startsOn;
        if (row.midSlide) {
            clickAt(toggle, toggle.switchRect().center()); // slides towards !startsOn
            // The blocker ends with this block, so the click further down sends its signals as
            // usual.
            const QSignalBlocker blocker(toggle);
            // In the third row the click has turned the switch on and the knob is under way to
            // 1.0; this turns it off unheard, and the knob must be back at 0.0.
            toggle.setChecked(row.startsOn);
            target = row.startsOn;
        } else {
            const QSignalBlocker blocker(toggle);
            toggle.setChecked(target);
        }
        // No wait comes before this: after a blocked change the knob has to stand at its end at
        // once, not slide there.
        EXPECT_EQ(toggle.knobPosition(), target ? 1.0 : 0.0);
        EXPECT_EQ(knobAtTrailingEnd(toggle), target);
        // At the middle of the track and near its top edge, where the track's colour shows with
        // the knob at either end.
        EXPECT_TRUE(PixelProbe::is(
            render(toggle), toggle.switchRect().center().x(), 3, KivToggle::trackColor(target)));

        // One click flips the state it shows, and the knob comes to rest at the other end.
        clickAt(toggle, toggle.switchRect().center());
        EXPECT_EQ(toggle.isChecked(), !target);
        // The end is the reverse of the one before: from 1.0 the knob must reach 0.0 and from 0.0
        // it must reach 1.0.
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return toggle.knobPosition() == (target ? 0.0 : 1.0); }, std::chrono::milliseconds(1000)));
        EXPECT_EQ(knobAtTrailingEnd(toggle), !target);
    }
}

TEST(KitControlsGuiTest, ChipsBackdropsAndBanner)
{
    KbdChip darkChip(QStringLiteral("Esc"), true);
    KbdChip lightChip(QStringLiteral("Esc"), false);
    darkChip.resize(darkChip.sizeHint());
    // The pair holds the text colour first and the fill second.
    EXPECT_EQ(darkChip.colors(), std::make_pair(Theme::snow(), Theme::steel()));
    EXPECT_EQ(lightChip.colors(), std::make_pair(Theme::ink(), Theme::mist()));
    EXPECT_TRUE(PixelProbe::is(render(darkChip), 2, darkChip.height() / 2, Theme::steel()));
    // The text's width is rounded up and 12 is added for both sides together, half of what the
    // buttons take.
    EXPECT_EQ(darkChip.sizeHint().width(),
        static_cast<int>(
            std::ceil(QFontMetricsF(Theme::nsMonoFont(11, QFont::DemiBold)).horizontalAdvance("Esc")))
            + 12);

    // Shared by the chip here and the surface further down, so each change of its scheme reaches
    // both once they exist.
    QWidget window;
    auto* edChip = new EdKbd(QStringLiteral("Ctrl+Z"), &window);
    Appearance::setScheme(&window, Appearance::Scheme::light);
    EXPECT_EQ(edChip->colors().first, Theme::colorFromHex(0x1D2333));
    EXPECT_EQ(edChip->colors().second, Theme::colorFromHex(0xE3E6EB));
    Appearance::setScheme(&window, Appearance::Scheme::dark);
    EXPECT_EQ(edChip->colors(), std::make_pair(Theme::snow(), Theme::steel()));

    auto* content = new QWidget;
    // As large as the backdrop, so the content covers it to the edges and the outline check can
    // tell which is drawn on top.
    content->setFixedSize(100, 60);
    HUDBackground backdrop(12, content);
    backdrop.resize(100, 60);
    const QImage hud = render(backdrop, Qt::white);
    const QColor mixed = PixelProbe::at(hud, 50, 30); // night at 92 % over white
    // 0.92 * 11 + 0.08 * 255 is 30.5 for red, and the line below gives 0.92 * 38 + 20.4 = 55.4 for
    // blue. A white ground is needed for this sum.
    EXPECT_NEAR(mixed.red(), 0.92 * 0x0B + 0.08 * 255, 2);
    EXPECT_NEAR(mixed.blue(), 0.92 * 0x26 + 0.08 * 255, 2);
    EXPECT_TRUE(PixelProbe::sameRgb(hud, 50, 0.5, Theme::steel(), 40)) << "the outline is over the content";

    auto* surfaceContent = new QWidget;
    surfaceContent->setFixedSize(80, 40);
    // The window is passed as parent, so the surface looks up its scheme there and changes colour
    // without being told.
    EdSurface surface(8, surfaceContent, &window);
    surface.resize(80, 40);
    Appearance::setScheme(&window, Appearance::Scheme::light);
    EXPECT_TRUE(PixelProbe::is(render(surface), 40, 20, Theme::colorFromHex(0xF5F6F8)));
    Appearance::setScheme(&window, Appearance::Scheme::dark);
    EXPECT_TRUE(PixelProbe::is(render(surface), 40, 20, Theme::navy()));

    WarningBanner banner(
        QStringLiteral("Screen capture is not allowed on this desktop session, so captures will be black."));
    EXPECT_TRUE(banner.hasHeightForWidth());
    // Fewer words fit on a line at 200 than at 800, so the text wraps into more lines and needs
    // more height.
    EXPECT_GT(banner.heightForWidth(200), banner.heightForWidth(800))
        << "a long text grows the strip downward";
    // The height is asked for the width the strip is about to get, since no layout is there to do
    // it.
    banner.resize(300, banner.heightForWidth(300));
    const QImage strip = render(banner, Qt::white);
    // Close to the right edge at half height, outside the text, so the pixel is only the strip's
    // fill over the white ground.
    const QColor sunOverWhite = PixelProbe::at(strip, banner.width() - 4, banner.height() / 2);
    // The fill covers 35 %: 0.35 * 77 + 0.65 * 255 = 26.95 + 165.75, about 192.7. Blue is the
    // channel in which yellow and white lie far apart.
    EXPECT_NEAR(sunOverWhite.blue(), 0.35 * 0x4D + 0.65 * 255, 3);
    // The top row of pixels carries an outline in the full colour, where the fill below it is
    // see-through.
    EXPECT_TRUE(PixelProbe::sameRgb(strip, banner.width() / 2, 0.5, Theme::sun(), 40));
}

} // namespace
