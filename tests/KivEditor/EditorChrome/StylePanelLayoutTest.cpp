// Which sections the style panel shows per tool, and the texts its rows show.
#include "KivEditor/EditorChrome/StylePanelLayout.h"
#include "KivKit/Language/Lang.h"

#include <gtest/gtest.h>

namespace {

// Turns a section list into one line of words, so a test compares the whole order at once and a
// failure prints readable names.
QString sectionNames(const QList<StylePanelSection>& list)
{
    // The section's integer value is the index here, so the names must stand in the order the enum
    // declares them. A section added or moved in the enum needs the same change in this array.
    static const char* const names[] = { "header", "colour", "width", "stroke", "smoothing", "fill", "corner",
        "fontSize", "bubble", "block", "solid", "darkness", "zoom", "counter", "unit", "cropHint",
        "colorPick", "layerOpacity", "shadow", "outline", "snap" };
    QStringList out;
    for (StylePanelSection s : list)
        out << QString::fromLatin1(names[int(s)]);
    return out.join(' ');
}

} // namespace

TEST(StylePanelLayout, SectionsPerStyleTool)
{
    struct Row {
        EditorTool tool;
        const char* sections;
    };
    const Row rows[] = {
        { EditorTool::select, "header snap" },
        { EditorTool::text, "header colour fontSize bubble shadow snap" },
        { EditorTool::arrow, "header colour width stroke shadow outline snap" },
        { EditorTool::line, "header colour width stroke shadow outline snap" },
        { EditorTool::pen, "header colour width stroke smoothing shadow outline snap" },
        { EditorTool::highlighter, "header colour width snap" },
        { EditorTool::rect, "header colour width stroke fill corner shadow outline snap" },
        { EditorTool::ellipse, "header colour width stroke fill shadow outline snap" },
        { EditorTool::spotlight, "header corner darkness snap" },
        { EditorTool::magnifier, "header zoom shadow snap" },
        { EditorTool::counter, "header colour width counter shadow snap" },
        { EditorTool::pixelate, "header block solid snap" },
        { EditorTool::erase, "header snap" },
        { EditorTool::textMask, "header snap" },
        { EditorTool::crop, "header unit cropHint" },
        { EditorTool::measure, "header unit snap" },
        { EditorTool::color, "header colorPick" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.tool).toStdString());
        EXPECT_EQ(sectionNames(StylePanelLayout::sections(row.tool, false)), row.sections);
    }
    // A pasted image in the selection adds the layer opacity before the toggles.
    EXPECT_EQ(sectionNames(StylePanelLayout::sections(EditorTool::select, true)), "header layerOpacity snap");
    // Layer opacity comes after the arrow's stroke row and before shadow; the other rows keep
    // their order.
    EXPECT_EQ(sectionNames(StylePanelLayout::sections(EditorTool::arrow, true)),
        "header colour width stroke layerOpacity shadow outline snap");
}

TEST(StylePanelLayout, ValueTextsTruncatePixelsAndRoundTheRest)
{
    EXPECT_EQ(StylePanelLayout::zoomText(2.5), "2.5×");
    // 2.25 lies exactly halfway and goes up to 2.3, where rounding halves to even would give 2.2.
    // In the same way 0.125 is 12.5% and shows as 13%.
    EXPECT_EQ(StylePanelLayout::zoomText(2.25), "2.3×");
    EXPECT_EQ(StylePanelLayout::percentText(0.6), "60%");
    EXPECT_EQ(StylePanelLayout::percentText(0.125), "13%");
    EXPECT_EQ(StylePanelLayout::percentText(0.005), "1%");
    // Pixels drop their fraction instead: 15.99 still shows 15.
    EXPECT_EQ(StylePanelLayout::pxText(3.7), "3 px");
    EXPECT_EQ(StylePanelLayout::pxText(15.99), "15 px");
}

TEST(StylePanelLayout, SlidersAndTogglesEditTheirField)
{
    // The names below are English and come from the shared language object, so it is set here
    // rather than left to whichever test ran before.
    Lang::shared().setCurrent(AppLanguage::en);
    const auto width = StylePanelLayout::slider(StylePanelSection::width, EditorTool::arrow);
    ASSERT_TRUE(width);
    EXPECT_EQ(width->name, "Width");
    EXPECT_EQ(StylePanelLayout::slider(StylePanelSection::width, EditorTool::counter)->name, "Size");
    // The slider carries its own value formatter, which label joins to the name: 3.7 goes through
    // width->text and comes out as "3 px".
    EXPECT_EQ(StylePanelLayout::label(width->name, width->text, 3.7), "Width · 3 px");

    struct Row {
        StylePanelSection section;
        StyleField field;
        double lower, upper, step;
    };
    const Row rows[] = {
        { StylePanelSection::width, StyleField::width, 1, 16, 1 },
        { StylePanelSection::smoothing, StyleField::smooth, 0, 1, 0.05 },
        { StylePanelSection::fill, StyleField::fill, 0, 1, 0.05 },
        { StylePanelSection::corner, StyleField::corner, 0, 32, 1 },
        { StylePanelSection::fontSize, StyleField::fontSize, 8, 72, 1 },
        { StylePanelSection::block, StyleField::block, 8, 32, 1 },
        { StylePanelSection::darkness, StyleField::dim, 0.1, 0.9, 0.1 },
        { StylePanelSection::zoom, StyleField::factor, 2, 4, 0.5 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.section));
        // The rectangle tool stands in every row, even for zoom and fontSize, which its panel does
        // not list: slider answers by section and leaves the choice of sections to sections().
        const auto s = StylePanelLayout::slider(row.section, EditorTool::rect);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->field, row.field);
        EXPECT_EQ(s->lower, row.lower);
        EXPECT_EQ(s->upper, row.upper);
        EXPECT_EQ(s->step, row.step);
        // The writer changes exactly its field, and the reader sees it.
        ToolStyle style;
        s->write(style, row.upper);
        EXPECT_EQ(s->read(style), row.upper);
        ToolStyle other;
        // Writing a default style's own value into another default style must change nothing.
        // Comparing the whole struct catches a writer that also touches a neighbouring field.
        s->write(other, s->read(ToolStyle()));
        EXPECT_EQ(other, ToolStyle());
    }

    const auto bubble = StylePanelLayout::toggle(StylePanelSection::bubble);
    ASSERT_TRUE(bubble);
    ToolStyle style;
    // The bubble has no field of its own but lives in fill. A partial fill of 0.55 reads as on,
    // while writing stores just 0 or 1, so off and on again gives 1 and not 0.55.
    style.fill = 0.55;
    EXPECT_TRUE(bubble->read(style));
    bubble->write(style, false);
    EXPECT_EQ(style.fill, 0);
    bubble->write(style, true);
    EXPECT_EQ(style.fill, 1);
    EXPECT_FALSE(StylePanelLayout::toggle(StylePanelSection::snap));
}

TEST(StylePanelLayout, CountAndTipFollowTheLanguage)
{
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(StylePanelLayout::countText(3), "3 selected");
    // The select tool's tip is its hint alone; the arrow's adds the shortcuts behind it.
    EXPECT_EQ(StylePanelLayout::tipBody(EditorTool::select), EditorTools::hint(EditorTool::select));
    const QString arrow = StylePanelLayout::tipBody(EditorTool::arrow);
    EXPECT_TRUE(arrow.startsWith(EditorTools::hint(EditorTool::arrow) + " · Alt+drag duplicates"));
    EXPECT_TRUE(arrow.endsWith("Ctrl+click selects same-colour area · Ctrl+Shift+R merges annotations."));

    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(StylePanelLayout::countText(3), "Đã chọn 3");
    EXPECT_TRUE(StylePanelLayout::tipBody(EditorTool::arrow).endsWith("Ctrl+Shift+R gộp chú thích."));
    // The language is shared by the whole process, so English is put back for the tests that run
    // later.
    Lang::shared().setCurrent(AppLanguage::en);
}
