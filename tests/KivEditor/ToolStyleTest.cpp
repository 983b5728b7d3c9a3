/*
 * Checks the style each editor tool starts with, how a stored style is decoded and saved, and how
 * tools are found from the last one used, a shortcut or an annotation kind, then the titles and
 * hints in two languages. The tests work on the process's standard user defaults and shared
 * settings, not on copies, so the fixture clears the style and last-tool keys and restores the
 * redaction setting after each test. The language is shared as well; the test that changes it ends
 * in English.
 */
#include "KivEditor/ToolStyle.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Dividing by 255.0 keeps the fractions: 201 / 255 in integers would be 0.
const RGBA sun(255 / 255.0, 201 / 255.0, 77 / 255.0, 1);

// Gives each test the standard store and undoes what it wrote. Without the clean-up, a style saved
// by one test would be read as the stored style in the next, and the default checks would depend
// on the order of the tests.
class ToolStyleTest : public ::testing::Test {
protected:
    UserDefaults& store = UserDefaults::standard();
    void TearDown() override
    {
        // Every tool's key is removed, whichever ones the test wrote. Google Test also calls
        // TearDown after a failed assertion, so a test that stops early is still cleaned up.
        for (EditorTool tool : allCases<EditorTool>())
            store.remove(ToolStyle::storeKey(tool));
        store.remove(EditorTools::lastToolKey);
        AppSettings::shared().setRedactStyle(RedactStyle::pixelate);
    }
};

} // namespace

TEST_F(ToolStyleTest, DefaultsPerTool)
{
    const ToolStyle generic;
    // Nothing is stored under these keys here, so stored() falls back to the tool's own defaults.
    EXPECT_EQ(ToolStyle::stored(EditorTool::pen, store).width, 3);
    const ToolStyle highlighter = ToolStyle::stored(EditorTool::highlighter, store);
    EXPECT_EQ(highlighter.color, sun);
    EXPECT_EQ(highlighter.width, 14);
    EXPECT_FALSE(highlighter.shadow);
    const ToolStyle spotlight = ToolStyle::defaults(EditorTool::spotlight);
    EXPECT_EQ(spotlight.corner, 8);
    EXPECT_FALSE(spotlight.shadow);
    EXPECT_EQ(ToolStyle::defaults(EditorTool::text).fill, 1);
    EXPECT_EQ(ToolStyle::defaults(EditorTool::pixelate).block, 12);
    // These tools have no values of their own and must equal a default-constructed style in every
    // field.
    for (EditorTool tool : { EditorTool::arrow, EditorTool::rect, EditorTool::counter }) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        EXPECT_EQ(ToolStyle::defaults(tool), generic);
    }
    EXPECT_EQ(generic.width, 4);
    EXPECT_EQ(generic.corner, 4);
    EXPECT_EQ(generic.fontSize, 15);
    EXPECT_EQ(generic.color, RGBA::defaultColor());

    // The redaction tools follow the setting each time their defaults are built.
    for (RedactStyle setting : { RedactStyle::solid, RedactStyle::pixelate }) {
        // Solid comes first and pixelate second, so a default remembered from the first pass would
        // fail in the second. For the tools outside the three, solid stays false under both
        // settings.
        AppSettings::shared().setRedactStyle(setting);
        for (EditorTool tool : allCases<EditorTool>()) {
            const bool redaction
                = tool == EditorTool::pixelate || tool == EditorTool::erase || tool == EditorTool::textMask;
            EXPECT_EQ(ToolStyle::defaults(tool).solid, redaction && setting == RedactStyle::solid)
                << rawValue(tool).toStdString();
        }
    }
}

TEST_F(ToolStyleTest, StoredStyleDecoding)
{
    struct Row {
        const char* name;
        EditorTool tool;
        QByteArray stored;
        ToolStyle expected;
    };
    // A generic style with one field changed. For the highlighter it differs from the tool's
    // defaults in more than width: the generic shadow is on, the highlighter's is off.
    ToolStyle width9;
    width9.width = 9;
    // A missing key is filled in, but one value of the wrong type, unknown or incomplete discards
    // the whole stored style. So {"width": "9"} gives the highlighter its own width of 14, not 9
    // and not the generic 4.
    const Row rows[] = {
        // A missing key takes the generic value, not the tool's own default.
        { "partial highlighter", EditorTool::highlighter, R"({"width": 9})", width9 },
        { "partial spotlight keeps generic shadow", EditorTool::spotlight, R"({"width": 9})", width9 },
        { "wrong type: the tool's full defaults", EditorTool::highlighter, R"({"width": "9"})",
            ToolStyle::defaults(EditorTool::highlighter) },
        { "unknown stroke", EditorTool::pen, R"({"stroke": "dashed"})",
            ToolStyle::defaults(EditorTool::pen) },
        { "colour without alpha", EditorTool::pen, R"({"color": {"r": 1, "g": 0, "b": 0}})",
            ToolStyle::defaults(EditorTool::pen) },
        { "shadow as a number", EditorTool::pen, R"({"shadow": 0})", ToolStyle::defaults(EditorTool::pen) },
        { "not JSON", EditorTool::pen, "width=9", ToolStyle::defaults(EditorTool::pen) },
        { "an array", EditorTool::pen, "[]", ToolStyle::defaults(EditorTool::pen) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.setData(ToolStyle::storeKey(row.tool), row.stored);
        EXPECT_EQ(ToolStyle::stored(row.tool, store), row.expected);
    }
    // A text under the key is not a data value: defaults.
    store.setString(ToolStyle::storeKey(EditorTool::pen), R"({"width": 9})");
    EXPECT_EQ(ToolStyle::stored(EditorTool::pen, store), ToolStyle::defaults(EditorTool::pen));
}

TEST_F(ToolStyleTest, SavedStyleRoundTripsUnderItsKey)
{
    ToolStyle style = ToolStyle::defaults(EditorTool::textMask);
    style.color = RGBA(0.1, 0.2, 0.3, 0.4);
    style.stroke = StrokeKind::scribble;
    style.outline = true;
    style.smooth = 0.75;
    style.save(EditorTool::textMask, store);
    // The key is spelled out instead of taken from storeKey(): a changed key would still
    // round-trip, but styles that users have already saved would no longer be found.
    EXPECT_TRUE(store.dataValue("KivEditor.style.textMask"));
    EXPECT_EQ(ToolStyle::stored(EditorTool::textMask, store), style);

    const QJsonObject json = ToolStyle().toJson();
    // The count fails as soon as a field is added to the JSON or dropped from it, a reminder to
    // look at the decoding too.
    EXPECT_EQ(json.size(), 13);
    EXPECT_EQ(json.value("stroke"), QJsonValue("normal"));
    EXPECT_EQ(json.value("shadow"), QJsonValue(true));
    // value() returns an undefined value for a missing key, which is not equal to false, so this
    // also proves that false is written out.
    EXPECT_EQ(json.value("outline"), QJsonValue(false));
    EXPECT_EQ(json.value("solid"), QJsonValue(false));
    EXPECT_EQ(json.value("color").toObject().size(), 4);
}

TEST_F(ToolStyleTest, LastToolAndShortcuts)
{
    EXPECT_EQ(EditorTools::lastUsed(), EditorTool::arrow);
    // "blur" names no tool and falls back to the arrow; "crop" shows that a known name is really
    // read.
    for (const auto& [stored, expected] : { std::pair { "Arrow", EditorTool::arrow },
             std::pair { "blur", EditorTool::arrow }, std::pair { "crop", EditorTool::crop } }) {
        store.setString(EditorTools::lastToolKey, stored);
        EXPECT_EQ(EditorTools::lastUsed(), expected) << stored;
    }
    EXPECT_EQ(EditorTools::fromShortcut("v"), EditorTool::select);
    EXPECT_EQ(EditorTools::fromShortcut("V"), EditorTool::select);
    EXPECT_EQ(EditorTools::fromShortcut("x"), EditorTool::textMask);
    // Tab is the shortcut shown for the colour tool, yet fromShortcut() does not accept it, so the
    // two functions are not inverses for every tool.
    for (const char* none : { "Tab", "TAB", "", "VV", "1" })
        EXPECT_FALSE(EditorTools::fromShortcut(none)) << none;
    // Kinds and tools do not pair off one to one: the solid kind leads to the pixelate tool, an
    // image to select, and crop has no kind at all.
    EXPECT_EQ(EditorTools::fromKind(AnnotationKind::solid), EditorTool::pixelate);
    EXPECT_EQ(EditorTools::fromKind(AnnotationKind::image), EditorTool::select);
    EXPECT_EQ(EditorTools::fromKind(AnnotationKind::measure), EditorTool::measure);
    EXPECT_FALSE(EditorTools::kind(EditorTool::crop));
    EXPECT_EQ(EditorTools::shortcut(EditorTool::color), "Tab");
}

TEST_F(ToolStyleTest, TitlesAndHintsInBothLanguages)
{
    for (AppLanguage language : { AppLanguage::en, AppLanguage::vi }) {
        Lang::shared().setCurrent(language);
        EXPECT_EQ(EditorTools::hint(EditorTool::pen), EditorTools::hint(EditorTool::highlighter));
        EXPECT_EQ(EditorTools::hint(EditorTool::rect), EditorTools::hint(EditorTool::ellipse));
        for (EditorTool tool : allCases<EditorTool>()) {
            SCOPED_TRACE(rawValue(tool).toStdString());
            const QString hint = EditorTools::hint(tool);
            EXPECT_FALSE(EditorTools::title(tool).isEmpty());
            // Shortcuts are written the way every other shortcut of the program is.
            EXPECT_FALSE(hint.contains(u'%'));
            // The macOS symbols for Command, Option and Shift.
            for (QChar glyph : { QChar(0x2318), QChar(0x2325), QChar(0x21E7) })
                EXPECT_FALSE(hint.contains(glyph));
            EXPECT_EQ(EditorTools::icon(tool).size, 20);
        }
    }
    // The loop ended in Vietnamese, so this check and the next read Vietnamese texts; they must
    // stay above the switch to English.
    EXPECT_EQ(EditorTools::title(EditorTool::magnifier), QStringLiteral("Kính lúp (phóng chi tiết)"));
    EXPECT_TRUE(EditorTools::hint(EditorTool::select).contains(QStringLiteral("Ctrl+Shift+R")));
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_TRUE(EditorTools::hint(EditorTool::select).startsWith(QStringLiteral("Alt+drag duplicates")));
    EXPECT_TRUE(
        EditorTools::hint(EditorTool::color).endsWith(QStringLiteral("Shift+Tab copies the text colour.")));
}
