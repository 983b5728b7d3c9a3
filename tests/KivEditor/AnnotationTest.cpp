/*
 * Pins down how an annotation starts out, compares, and turns into JSON and back. Equality is the
 * ground for the round-trip test, so the fields that count in a comparison are tested apart from
 * the reading and writing. The reading tests start from one readable object built by the writer
 * and spoil a single member per row, so a refusal can be laid to that member. The last tests cover
 * the raw names of the kinds and the conversion and hashing of colours.
 */
#include "KivEditor/Annotation.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A complete annotation object; rows change one member of it.
QJsonObject fullObject()
{
    Annotation a(AnnotationKind::arrow);
    a.points = { { 1, 2 }, { 3, 4 } };
    a.rect = QRectF(10, 20, 30, 40);
    a.text = QStringLiteral("hi");
    return a.toJson();
}

} // namespace

TEST(AnnotationModel, NewTextAnnotationHasTheDefaults)
{
    const Annotation a(AnnotationKind::text);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_EQ(a.kind, AnnotationKind::text);
    EXPECT_EQ(a.width, 8);
    EXPECT_EQ(a.fontSize, 26);
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(a.opacity, 1);
    EXPECT_TRUE(a.shadow);
    EXPECT_EQ(a.stroke, StrokeKind::normal);
    EXPECT_EQ(a.fill, 0);
    EXPECT_EQ(a.corner, 0);
    EXPECT_EQ(a.param, 0);
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_TRUE(a.points.isEmpty());
    EXPECT_EQ(a.rect, QRectF(0, 0, 0, 0));
    EXPECT_FALSE(a.imageID);
    EXPECT_FALSE(a.outline);
    EXPECT_FALSE(a.curved);
    // The seed has no single expected value, only the range 0 to 100 with both ends allowed.
    EXPECT_GE(a.seed, 0);
    EXPECT_LE(a.seed, 100);
    EXPECT_EQ(a.color, RGBA(1, 59.0 / 255, 48.0 / 255, 1));
}

TEST(AnnotationModel, EqualityCoversEveryFieldAndCanonicalText)
{
    Annotation a(AnnotationKind::text);
    // This spelling takes 10 UTF-16 units and the one assigned to b takes 14, so a plain QString
    // comparison would call them different. Equality has to treat canonically equivalent text as
    // the same.
    a.text = QStringLiteral("Ti\u1EBFng Vi\u1EC7t"); // precomposed
    Annotation b = a;
    EXPECT_EQ(a, b);

    b.text = QStringLiteral("Tie\u0302\u0301ng Vie\u0323\u0302t"); // combining marks, same text
    EXPECT_EQ(a, b);

    struct Row {
        const char* name;
        std::function<void(Annotation&)> change;
    };
    const Row rows[] = {
        { "id", [](Annotation& x) { x.id = QUuid::createUuid(); } },
        { "seed", [](Annotation& x) { x.seed += 0.5; } },
        { "point",
            [](Annotation& x) {
                x.points = { { 0, 0.0001 } };
            } },
        { "rect by a hair", [](Annotation& x) { x.rect.setWidth(1e-9); } },
        { "colour alpha", [](Annotation& x) { x.color.a = 0.5; } },
        { "outline false vs absent", [](Annotation& x) { x.outline = false; } },
        { "image id", [](Annotation& x) { x.imageID = QUuid::createUuid(); } },
        { "text", [](Annotation& x) { x.text = QStringLiteral("Tieng Viet"); } },
        { "number", [](Annotation& x) { x.number = 2; } },
        { "NaN param never equals", [](Annotation& x) { x.param = std::nan(""); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row works on a fresh copy, which keeps the id and seed of a. Building a new
        // annotation instead would differ by its id already, and the row would prove nothing.
        Annotation changed = a;
        row.change(changed);
        EXPECT_FALSE(changed == a);
    }
    // The object is compared with itself here, so a shortcut that answers true for equal addresses
    // would fail. NaN is unequal to itself, and that must carry through to the whole annotation.
    Annotation nan = a;
    nan.width = std::nan("");
    EXPECT_FALSE(nan == nan);
}

TEST(AnnotationModel, JsonRoundTripKeepsEveryField)
{
    // The values are chosen to differ from the defaults, so a member that is dropped in writing or
    // reading shows up as inequality. Fractions such as 4.1 and 0.1 have no exact binary form and
    // must still come back as the same double.
    Annotation a(AnnotationKind::image);
    a.points = { { 1.25, -2 }, { 3e5, 4.1 } };
    a.rect = QRectF(-1.5, 2, 300.125, 0.1);
    a.color = RGBA(0.1, 0.2, 0.3, 0.4);
    a.width = 3.3;
    a.stroke = StrokeKind::scribble;
    a.fill = 0.7;
    a.shadow = false;
    a.corner = 5;
    a.text = QStringLiteral("Xin chào\n");
    a.fontSize = 31.5;
    a.number = 42;
    a.param = 0.25;
    a.opacity = 0.5;
    a.imageID = QUuid::createUuid();
    a.curved = true;
    a.outline = false;

    const QJsonObject json = a.toJson();
    // The id is written without braces and in upper case. Reading accepts lower case but refuses
    // braces, as the rows of the strict reading test show.
    EXPECT_EQ(json.value("id").toString(), a.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(json.value("outline"), QJsonValue(false));
    // The object goes through its serialized bytes, so the way numbers and the newline in the text
    // are written is tested along with the member names.
    const auto back = Annotation::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);

    a.outline.reset();
    a.imageID.reset();
    const QJsonObject plain = a.toJson();
    // An unset optional is written by leaving its key out, not as null; a null imageID makes the
    // whole object unreadable.
    EXPECT_FALSE(plain.contains("outline"));
    EXPECT_FALSE(plain.contains("imageID"));
    const auto plainBack = Annotation::fromJson(plain);
    ASSERT_TRUE(plainBack);
    EXPECT_FALSE(plainBack->outline);
    EXPECT_FALSE(plainBack->imageID);
}

TEST(AnnotationModel, JsonReadingIsStrict)
{
    struct Row {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool readable;
    };
    // Reading converts nothing: "8" is no width, 1 is no shadow flag and 1.5 is no number. Ranges
    // are another matter, as a width of -3 is read without complaint.
    const Row rows[] = {
        { "complete", [](QJsonObject&) {}, true },
        { "unknown keys are ignored", [](QJsonObject& o) { o.insert("extra", 1); }, true },
        { "no seed", [](QJsonObject& o) { o.remove("seed"); }, false },
        { "no text", [](QJsonObject& o) { o.remove("text"); }, false },
        { "kind in other case", [](QJsonObject& o) { o.insert("kind", "Arrow"); }, false },
        { "unknown kind", [](QJsonObject& o) { o.insert("kind", "blur"); }, false },
        { "unknown stroke", [](QJsonObject& o) { o.insert("stroke", "dashed"); }, false },
        { "width as text", [](QJsonObject& o) { o.insert("width", "8"); }, false },
        { "shadow as number", [](QJsonObject& o) { o.insert("shadow", 1); }, false },
        { "number with a fraction", [](QJsonObject& o) { o.insert("number", 1.5); }, false },
        { "number as text", [](QJsonObject& o) { o.insert("number", "1"); }, false },
        { "colour without alpha",
            [](QJsonObject& o) {
                // The insert replaces the whole colour, so alpha is the one component that is
                // absent; it is not filled in with a default.
                o.insert("color", QJsonObject { { "r", 1 }, { "g", 0 }, { "b", 0 } });
            },
            false },
        { "point of three numbers",
            [](QJsonObject& o) {
                o.insert("points", QJsonArray { QJsonArray { 1, 2, 3 } });
            },
            false },
        { "rect flat",
            [](QJsonObject& o) {
                // The four numbers are right in count but not in form: a rect is read as two
                // pairs, a position and a size.
                o.insert("rect", QJsonArray { 1, 2, 3, 4 });
            },
            false },
        { "id not a UUID", [](QJsonObject& o) { o.insert("id", "abc"); }, false },
        { "id with braces", [](QJsonObject& o) { o.insert("id", "{" + o.value("id").toString() + "}"); },
            false },
        { "id in lower case", [](QJsonObject& o) { o.insert("id", o.value("id").toString().toLower()); },
            true },
        { "imageID null", [](QJsonObject& o) { o.insert("imageID", QJsonValue::Null); }, false },
        { "outline as text", [](QJsonObject& o) { o.insert("outline", "false"); }, false },
        { "negative width is taken as it is", [](QJsonObject& o) { o.insert("width", -3); }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows edit the object in place, so each one needs its own; otherwise one spoiled
        // member would make the later rows unreadable too.
        QJsonObject object = fullObject();
        row.change(object);
        EXPECT_EQ(Annotation::fromJson(object).has_value(), row.readable);
    }
    EXPECT_FALSE(Annotation::fromJson(QJsonValue(QJsonArray())));
}

TEST(AnnotationModel, JsonGeometryForms)
{
    QJsonObject object = fullObject();
    // The second pair is width and height, not the opposite corner. Read as a corner, [30, 40]
    // would give a rect 20 wide and 20 high instead of 30 by 40.
    object.insert("rect", QJsonDocument::fromJson("[[10, 20], [30, 40]]").array());
    object.insert("points", QJsonDocument::fromJson("[[1, 2], [3, 4]]").array());
    const auto a = Annotation::fromJson(object);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->rect, QRectF(10, 20, 30, 40));
    EXPECT_EQ(a->points, (QList<QPointF> { { 1, 2 }, { 3, 4 } }));
}

TEST(AnnotationModel, KindGroupsAndRawValues)
{
    EXPECT_FALSE(isEffect(AnnotationKind::spotlight));
    EXPECT_FALSE(isEffect(AnnotationKind::magnifier));
    EXPECT_TRUE(isEffect(AnnotationKind::solid));
    EXPECT_TRUE(isResizableBox(AnnotationKind::counter));
    EXPECT_TRUE(isResizableBox(AnnotationKind::image));
    for (AnnotationKind kind : { AnnotationKind::text, AnnotationKind::pen, AnnotationKind::arrow,
             AnnotationKind::magnifier, AnnotationKind::measure })
        EXPECT_FALSE(isResizableBox(kind)) << rawValue(kind).toStdString();
    // A kind added to or taken from the enum changes this count, so the number has to be updated
    // with it.
    EXPECT_EQ(allCases<AnnotationKind>().size(), 16);
    EXPECT_EQ(rawValue(AnnotationKind::textMask), "textMask");
    EXPECT_FALSE(fromRaw<AnnotationKind>(u"TextMask"));
}

TEST(AnnotationModel, ColourConversion)
{
    EXPECT_EQ(RGBA::fromColor(QColor()), RGBA(1, 0, 0, 1));
    // QColor keeps 16 bits per channel, so 0.25 comes back as 16384/65535, about 0.250004, well
    // within the tolerance. Going through 8 bits would give 64/255, about 0.25098, and fail.
    const RGBA c = RGBA::fromColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_NEAR(c.r, 0.25, 1e-4);
    EXPECT_NEAR(c.g, 0.5, 1e-4);
    EXPECT_NEAR(c.b, 0.75, 1e-4);
    // The two zeros compare equal as doubles although their sign bits differ, so hashing the raw
    // bits would break the rule that equal keys have equal hashes.
    EXPECT_EQ(qHash(RGBA(-0.0, 0, 0, 1)), qHash(RGBA(0.0, 0, 0, 1)));
}
