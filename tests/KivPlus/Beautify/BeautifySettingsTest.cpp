// Beautify's settings as stored (strict JSON: a value missing anything is not half read) and the
// layout that sizes the canvas (padding, a ratio that only grows it, the cap, rounding halves away
// from zero).
#include "KivPlus/Beautify/BeautifySettings.h"
#include "KivPlus/Beautify/BeautifyRenderer.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace BeautifySettingsTestLocal {

// Gives a complete, valid stored value that a test then changes in one place, so a refusal can be
// traced to that one change.
QJsonObject defaultsObject()
{
    return QJsonDocument::fromJson(BeautifySettings::defaults().toJson()).object();
}

// Turns the edited object back into the bytes that fromJson and the stored setting take.
QByteArray encode(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace BeautifySettingsTestLocal

TEST(BeautifySettingsTest, LayoutSizesTheCanvasAroundTheShot)
{
    using Ratio = BeautifySettings::Ratio;
    struct Row {
        const char* name;
        int w, h;
        double scale, padding;
        Ratio ratio;
        BeautifyRenderer::Layout expected;
    };
    // Each expected layout reads canvas width and height, shot x and y, shot width and height. In
    // the first row 64 points at scale 2 are 128 pixels a side, so 1000 + 256 = 1256 and 500 + 256
    // = 756. For 16:9 the height stays and the width becomes 756 × 16 / 9 = 1344, with x = (1344 −
    // 1000) / 2 = 172. In the last row the cap of 6000 points is 12000 pixels, so 7256 passes
    // untouched.
    const Row rows[] = {
        { "worked example: padding doubled per side and scaled", 1000, 500, 2, 64, Ratio::free,
            { 1256, 756, 128, 128, 1000, 500 } },
        { "worked example, 16:9 widens the canvas", 1000, 500, 2, 64, Ratio::wide,
            { 1344, 756, 172, 128, 1000, 500 } },
        { "square grows the short side only", 100, 50, 1, 10, Ratio::square, { 120, 120, 10, 35, 100, 50 } },
        { "4:5 on a square shot makes it taller", 100, 100, 1, 0, Ratio::portrait,
            { 100, 125, 0, 13, 100, 100 } },
        // (100 − 51) / 2 = 24.5: halves go away from zero, not to the even neighbour.
        { "offset rounds half away from zero", 100, 51, 1, 0, Ratio::square, { 100, 100, 0, 25, 100, 51 } },
        // 101 × 16 / 9 = 177.78 → 178, and (178 − 101) / 2 = 38.5 → 39.
        { "canvas rounds to the nearest pixel", 101, 100, 1, 0, Ratio::wide, { 178, 100, 39, 0, 101, 100 } },
        // 7128 × 228 shrinks by 6000 / 7128 to 6000 × 191.9; the shot keeps its size and overhangs.
        { "cap holds the longer side at 6000 points", 7000, 100, 1, 64, Ratio::free,
            { 6000, 192, -500, 46, 7000, 100 } },
        { "cap counts pixels per point", 7000, 100, 2, 64, Ratio::free, { 7256, 356, 128, 128, 7000, 100 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeautifySettings settings;
        settings.paddingPt = row.padding;
        settings.ratio = row.ratio;
        const BeautifyRenderer::Layout l = BeautifyRenderer::layout(settings, row.w, row.h, row.scale);
        EXPECT_EQ(l.canvasWidth, row.expected.canvasWidth);
        EXPECT_EQ(l.canvasHeight, row.expected.canvasHeight);
        EXPECT_EQ(l.imageX, row.expected.imageX);
        EXPECT_EQ(l.imageY, row.expected.imageY);
        EXPECT_EQ(l.imageWidth, row.expected.imageWidth);
        EXPECT_EQ(l.imageHeight, row.expected.imageHeight);
    }
}

TEST(BeautifySettingsTest, JsonRoundTripsAndLeavesOutAnAbsentPicture)
{
    // Every member set here differs from its default, so one that is dropped or mixed up on the
    // way through JSON breaks the equality below. Values such as 0.25 and 37.5 are exact in
    // binary, so no rounding can disturb it.
    BeautifySettings changed;
    changed.background = BeautifySettings::Background::image;
    changed.gradient = 5;
    changed.color = { 0.25, 0.5, 1 };
    changed.imagePath = QStringLiteral("/data/Beautify/background-sea.png");
    changed.paddingPt = 37.5;
    changed.corner = 0;
    changed.shadow = 3;
    changed.ratio = BeautifySettings::Ratio::portrait;
    for (const BeautifySettings& settings : { BeautifySettings::defaults(), changed }) {
        const QByteArray json = settings.toJson();
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(BeautifySettings::fromJson(json), settings);
        EXPECT_FALSE(json.contains('\n'));
        // An absent picture leaves the key out altogether instead of writing a null.
        EXPECT_EQ(json.contains("\"imagePath\""), settings.imagePath.has_value());
    }
    // The round trip alone would still pass if writer and reader changed a name together. Reading
    // the raw object pins the words that settings already on disk contain.
    const QJsonObject stored = QJsonDocument::fromJson(changed.toJson()).object();
    EXPECT_EQ(stored.value(QStringLiteral("background")).toString(), QStringLiteral("image"));
    EXPECT_EQ(stored.value(QStringLiteral("ratio")).toString(), QStringLiteral("portrait"));
    EXPECT_EQ(stored.value(QStringLiteral("imagePath")).toString(), *changed.imagePath);
}

TEST(BeautifySettingsTest, DefaultsAreAGradientWithTheInkColourInReserve)
{
    const BeautifySettings d = BeautifySettings::defaults();
    EXPECT_EQ(d.background, BeautifySettings::Background::gradient);
    EXPECT_EQ(d.gradient, 0);
    // The tolerance accepts a default written as a rounded decimal, yet is far below one 8-bit
    // step of 1 / 255, about 0.0039, so a neighbouring colour value would fail.
    EXPECT_NEAR(d.color.r, 0x14 / 255.0, 1e-4);
    EXPECT_NEAR(d.color.g, 0x21 / 255.0, 1e-4);
    EXPECT_NEAR(d.color.b, 0x3D / 255.0, 1e-4);
    EXPECT_FALSE(d.imagePath);
    EXPECT_EQ(d.paddingPt, 64);
    EXPECT_EQ(d.corner, 12);
    EXPECT_EQ(d.shadow, 2);
    EXPECT_EQ(d.ratio, BeautifySettings::Ratio::free);
}

TEST(BeautifySettingsTest, AnythingMissingOrMistypedRefusesTheWholeValue)
{
    using BeautifySettingsTestLocal::defaultsObject;
    using BeautifySettingsTestLocal::encode;
    // These are the keys a stored value must have. The picture path is not among them, because a
    // value without a picture is valid.
    for (const char* key : { "background", "gradient", "color", "paddingPt", "corner", "shadow", "ratio" }) {
        SCOPED_TRACE(key);
        QJsonObject object = defaultsObject();
        object.remove(QString::fromLatin1(key));
        EXPECT_FALSE(BeautifySettings::fromJson(encode(object)));
    }
    struct Row {
        const char* name;
        const char* key;
        QJsonValue value;
    };
    // Each row spoils one member of a valid value. JSON has a single number type, so 1.5 arrives
    // as a number like any other and has to be refused for its fraction.
    const Row rows[] = {
        { "a fraction where a whole number belongs", "gradient", 1.5 },
        { "a number as text", "shadow", QStringLiteral("2") },
        { "an unknown background", "background", QStringLiteral("fancy") },
        { "a ratio in other letters", "ratio", QStringLiteral("Wide") },
        { "padding as text", "paddingPt", QStringLiteral("64") },
        { "a colour without blue", "color", QJsonObject { { "r", 0.1 }, { "g", 0.2 } } },
        { "a picture path that is no text", "imagePath", 42 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject object = defaultsObject();
        // Inserting replaces the member if the key is there and adds it if not. The second case
        // applies to the picture path, which the defaults leave out.
        object.insert(QString::fromLatin1(row.key), row.value);
        EXPECT_FALSE(BeautifySettings::fromJson(encode(object)));
    }
    EXPECT_FALSE(BeautifySettings::fromJson("not json"));
    // This is valid JSON but an array, so parsing succeeds and the refusal has to come from
    // looking for an object.
    EXPECT_FALSE(BeautifySettings::fromJson("[1, 2]"));
}

TEST(BeautifySettingsTest, AShadowOutsideItsTablesIsHeldToThem)
{
    // A whole number outside 0 to 3 is moved to the nearer end, so 7 reads as 3 and −2 as 0. That
    // differs from a member of the wrong type, which refuses the whole value.
    for (const auto& [stored, read] : { std::pair { 7, 3 }, { 3, 3 }, { 0, 0 }, { -2, 0 } }) {
        SCOPED_TRACE(stored);
        QJsonObject object = BeautifySettingsTestLocal::defaultsObject();
        object.insert(QStringLiteral("shadow"), stored);
        const auto settings = BeautifySettings::fromJson(BeautifySettingsTestLocal::encode(object));
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->shadow, read);
    }
}

TEST(BeautifySettingsTest, StoredDefaultLoadsWholeOrNotAtAll)
{
    PlusFixtures::PrivateSettings store;
    // The reference points at what the store holds, so the store has to stay alive until the end
    // of the test.
    UserDefaults& defaults = *store.defaults;
    EXPECT_EQ(BeautifySettings::load(defaults), BeautifySettings::defaults()) << "nothing stored";

    // Padding 20 and shadow 0 both differ from the defaults of 64 and 2, so a load that fell back
    // to the defaults would not pass for the saved value.
    BeautifySettings chosen;
    chosen.paddingPt = 20;
    chosen.shadow = 0;
    chosen.save(defaults);
    EXPECT_EQ(BeautifySettings::load(defaults), chosen);

    // A value that lost "shadow" is not read as its other members plus a default shadow.
    QJsonObject partial = QJsonDocument::fromJson(chosen.toJson()).object();
    partial.remove(QStringLiteral("shadow"));
    // The partial value still carries the padding of 20. Reading it member by member would give 20
    // with some shadow, whereas the expected result is the full defaults with 64.
    defaults.setData(BeautifySettings::storeKey, BeautifySettingsTestLocal::encode(partial));
    EXPECT_EQ(BeautifySettings::load(defaults), BeautifySettings::defaults());

    // The text is the same complete JSON that loaded above. Only the type it is stored under
    // differs, and that is enough to fall back to the defaults.
    defaults.setString(BeautifySettings::storeKey, QString::fromUtf8(chosen.toJson()));
    EXPECT_EQ(BeautifySettings::load(defaults), BeautifySettings::defaults()) << "text where data belongs";
}
