/*
 * Checks the data types around a shot: their JSON forms, stored enum texts, equality, derived
 * sizes and titles, and the numbering of shots taken within one second. Most tests run a table of
 * rows through a conversion and name the row with SCOPED_TRACE. For JSON, one direction compares
 * exact bytes and the other feeds literals to fromJson, which gives an empty optional for input it
 * rejects. The numbering test is the one that depends on shared state, namely the shared settings
 * and the captures counted before it.
 */
#include "KivKit/Files/DocumentType.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/RecentTextItem.h"
#include "KivKit/Shot/RecognizedLine.h"
#include "KivKit/Shot/SensitiveHit.h"
#include "KivKit/Shot/Shot.h"
#include "KivKit/Shot/ShotContext.h"
#include "KivKit/Shot/ShotNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Accepts an array at the top level too, so that a test can offer fromJson a value that is no
// object. Malformed text is reported as a test failure and does not pass for a rejected value.
QJsonValue parse(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    EXPECT_FALSE(document.isNull()) << json;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// QJsonObject keeps its keys sorted, so the compact text is the same however the object was filled
// and can be compared byte for byte.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(ShotContextTest, WritesOnlyPresentFields)
{
    ShotContext onlyApp;
    onlyApp.appName = QStringLiteral("A");
    EXPECT_EQ(compact(onlyApp.toJson()), QByteArray(R"({"appName":"A"})"));
    EXPECT_EQ(compact(ShotContext {}.toJson()), QByteArray("{}"));

    ShotContext emptyText;
    // Assigning a null QString still gives the optional a value, so the field counts as present
    // and is written as "".
    emptyText.note = QString();
    EXPECT_EQ(compact(emptyText.toJson()), QByteArray(R"({"note":""})"))
        << "an empty text is present, not absent";
}

// Field names match by exact case. Null counts as absent and unknown names are ignored, but a
// known name with a value of another type makes the whole read fail.
TEST(ShotContextTest, ReadsByTheNineNames)
{
    ShotContext appOnly;
    appOnly.appName = QStringLiteral("A");
    ShotContext titled;
    titled.windowTitle = QStringLiteral("Inbox");
    titled.screenResolution = QStringLiteral("1920×1080");
    struct Row {
        const char* json;
        std::optional<ShotContext> expected;
    };
    // "AppName":3 passes because the differing case makes it an unknown name, whereas "url":5
    // fails because that name is known and needs a text.
    const Row rows[] = {
        { R"({"appName":"A","note":null,"zz":5})", appOnly },
        { R"({"windowTitle":"Inbox","screenResolution":"1920×1080","AppName":3})", titled },
        { R"({})", ShotContext {} },
        { R"({"url":5})", std::nullopt },
        { R"({"appName":"A","note":["x"]})", std::nullopt },
        { R"({"bundleID":true})", std::nullopt },
        { R"(["appName"])", std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(ShotContext::fromJson(parse(row.json)), row.expected);
    }
}

TEST(ShotContextTest, RoundTripsEveryField)
{
    // The values go by position, so a change in the order of the fields would shift them here.
    ShotContext full { QStringLiteral("Files"), QStringLiteral("43.1"), QStringLiteral("org.gnome.Nautilus"),
        QStringLiteral("Home — \"quoted\""), QStringLiteral("https://example.org/a?b=c"),
        QStringLiteral("12.5.0"), QStringLiteral("ThinkPad X1"), QStringLiteral("2560×1440"),
        QStringLiteral("ghi chú tiếng Việt") };
    // All nine fields are set, so nine keys must come out. A new field that is left out of toJson
    // or fromJson shows up here once it is given a value.
    EXPECT_EQ(full.toJson().size(), 9);
    EXPECT_EQ(ShotContext::fromJson(full.toJson()), full);

    // Equality is field by field: an absent field equals only an absent one.
    ShotContext emptyNote = full;
    emptyNote.note = QString();
    ShotContext noNote = full;
    noNote.note.reset();
    EXPECT_NE(emptyNote, noNote);
    // The absent note is left out of the JSON and must come back absent, not as an empty text.
    EXPECT_EQ(ShotContext::fromJson(noNote.toJson()), noNote);
}

// The words of a line are given up on writing, so a line that has them does not come back equal to
// itself; it equals a copy without words.
TEST(RecognizedLineTest, JsonKeepsTextRectAndConfidenceButNotWords)
{
    RecognizedLine word { QStringLiteral("t"), QRectF(1, 2, 1, 4), 0.25f, std::nullopt };
    RecognizedLine line { QStringLiteral("t"), QRectF(1, 2, 3, 4), 0.5f, QList<RecognizedLine> { word } };
    // The rectangle is written as a pair of pairs, origin then size: x 1, y 2, width 3, height 4
    // become [[1,2],[3,4]]. A confidence of 0.5 is exact in binary and so prints without stray
    // digits.
    EXPECT_EQ(compact(line.toJson()), QByteArray(R"({"confidence":0.5,"rect":[[1,2],[3,4]],"text":"t"})"));

    const auto back = RecognizedLine::fromJson(line.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, line.text);
    EXPECT_EQ(back->rect, line.rect);
    EXPECT_EQ(back->confidence, line.confidence);
    EXPECT_FALSE(back->words.has_value());
    RecognizedLine withoutWords = line;
    withoutWords.words.reset();
    EXPECT_EQ(*back, withoutWords);
}

// Text, rectangle and confidence are each required and are not converted from another type. Extra
// members are ignored, and a confidence written as a whole number is accepted.
TEST(RecognizedLineTest, ReadingNeedsAllThreeTypedMembers)
{
    struct Row {
        const char* json;
        bool reads;
    };
    // The rectangle has to be exactly two pairs of numbers: four numbers in a row, a short pair, a
    // text inside a pair and a third pair are each refused.
    const Row rows[] = {
        { R"({"text":"a","rect":[[0,0],[1,1]],"confidence":1,"extra":null})", true },
        { R"({"text":"a","rect":[[0.5,-2],[10,3.25]],"confidence":0})", true },
        { R"({"text":"a","rect":[[0,0],[1,1]]})", false },
        { R"({"rect":[[0,0],[1,1]],"confidence":1})", false },
        { R"({"text":"a","confidence":1})", false },
        { R"({"text":5,"rect":[[0,0],[1,1]],"confidence":1})", false },
        { R"({"text":"a","rect":[[0,0],[1,1]],"confidence":"1"})", false },
        { R"({"text":"a","rect":[0,0,1,1],"confidence":1})", false },
        { R"({"text":"a","rect":[[0,0],[1]],"confidence":1})", false },
        { R"({"text":"a","rect":[[0,"0"],[1,1]],"confidence":1})", false },
        { R"({"text":"a","rect":[[0,0],[1,1],[2,2]],"confidence":1})", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(RecognizedLine::fromJson(parse(row.json)).has_value(), row.reads);
    }
    const auto read
        = RecognizedLine::fromJson(parse(R"({"text":"a","rect":[[0.5,-2],[10,3.25]],"confidence":0})"));
    ASSERT_TRUE(read);
    // Confirms the order within the pairs: the second pair is width and height, not the opposite
    // corner, which would give a width of 9.5.
    EXPECT_EQ(read->rect, QRectF(0.5, -2, 10, 3.25));
}

TEST(RecognizedLineTest, EqualityIsExact)
{
    const RecognizedLine base { QStringLiteral("x"), QRectF(0, 0, 10, 10), 0.5f, std::nullopt };
    // Copies the base line and applies one change, so each row differs from it in a single
    // respect.
    auto with = [&](auto change) {
        RecognizedLine line = base;
        change(line);
        return line;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        RecognizedLine other;
        bool equal;
    };
    // Differences too small to matter on screen still count: 0.5000001f is the second float above
    // 0.5. A present but empty list of words differs from no list.
    const Row rows[] = {
        { "same", base, true },
        { "text", with([](RecognizedLine& l) { l.text = "y"; }), false },
        // QRectF's own == would call these equal.
        { "rect off by 1e-13", with([](RecognizedLine& l) { l.rect.setX(1e-13); }), false },
        { "confidence", with([](RecognizedLine& l) { l.confidence = 0.5000001f; }), false },
        { "empty words vs none", with([](RecognizedLine& l) { l.words = QList<RecognizedLine> {}; }), false },
        { "words", with([&](RecognizedLine& l) { l.words = QList<RecognizedLine> { base }; }), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(base == row.other, row.equal);
    }
    RecognizedLine notANumber = with([&](RecognizedLine& l) { l.confidence = nan; });
    // A line with such a confidence does not even equal itself, so it cannot be found again by
    // comparison.
    EXPECT_FALSE(notANumber == notANumber) << "a not-a-number confidence is never equal";
    // Builds a new list on every call, so the comparison below has to look at the nested lines and
    // cannot succeed merely because both sides share one list.
    auto nested = [&] { return with([&](RecognizedLine& l) { l.words = QList<RecognizedLine> { base }; }); };
    EXPECT_EQ(nested(), nested());
}

TEST(SensitiveHitTest, JsonCarriesTheKindsStoredValue)
{
    const SensitiveHit hit { SensitiveHit::Kind::nationalID, QStringLiteral("079201000123"),
        QRectF(4, 5, 60, 12) };
    EXPECT_EQ(compact(hit.toJson()),
        QByteArray(R"({"kind":"nationalID","rect":[[4,5],[60,12]],"text":"079201000123"})"));
    EXPECT_EQ(SensitiveHit::fromJson(hit.toJson()), hit);

    // Covers a kind in the wrong case, an unknown kind, a kind that is no text, and each of the
    // three members missing in turn.
    const char* failing[] = {
        R"({"kind":"NationalID","text":"x","rect":[[0,0],[1,1]]})",
        R"({"kind":"passport","text":"x","rect":[[0,0],[1,1]]})",
        R"({"kind":3,"text":"x","rect":[[0,0],[1,1]]})",
        R"({"text":"x","rect":[[0,0],[1,1]]})",
        R"({"kind":"otp","rect":[[0,0],[1,1]]})",
        R"({"kind":"otp","text":"x"})",
    };
    for (const char* json : failing) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(SensitiveHit::fromJson(parse(json)).has_value());
    }
}

// Checks an enum's complete list of cases against the expected texts, in order and in both
// directions, as plain text and as JSON. Adding, moving or renaming a case breaks it.
template <typename E> void expectStoredValues(const std::vector<std::pair<E, const char*>>& expected)
{
    // Stops before the loop when the counts differ, because the loop indexes allCases() by the
    // length of the expected list. It leaves this helper alone; the calling test goes on.
    ASSERT_EQ(allCases<E>().size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [value, text] = expected[i];
        SCOPED_TRACE(text);
        EXPECT_EQ(allCases<E>().at(static_cast<qsizetype>(i)), value) << "declaration order";
        EXPECT_EQ(rawValue(value), QLatin1String(text));
        EXPECT_EQ(fromRaw<E>(QLatin1String(text)), value);
        EXPECT_EQ(rawFromJson<E>(rawToJson(value)), value);
        // Exact match only: no other letter case, no padding.
        QString upper = QLatin1String(text);
        // Relies on every listed text starting with a small letter: "area" becomes "Area", which
        // must not be recognised.
        upper[0] = upper[0].toUpper();
        EXPECT_EQ(fromRaw<E>(upper), std::nullopt);
        EXPECT_EQ(fromRaw<E>(QLatin1String(text) + u' '), std::nullopt);
    }
    EXPECT_EQ(fromRaw<E>(u""), std::nullopt);
    // A number is refused and not taken as the position of a case.
    EXPECT_EQ(rawFromJson<E>(QJsonValue(1)), std::nullopt);
}

TEST(CaptureEnumsTest, StoredValuesAreTheCaseNames)
{
    {
        // Each block limits its trace to one enum, so a failure inside the shared helper names the
        // enum it belongs to.
        SCOPED_TRACE("CaptureMode");
        expectStoredValues<CaptureMode>({ { CaptureMode::area, "area" }, { CaptureMode::window, "window" },
            { CaptureMode::fullscreen, "fullscreen" }, { CaptureMode::scrolling, "scrolling" },
            { CaptureMode::scrollingReverse, "scrollingReverse" },
            { CaptureMode::scrollingHorizontal, "scrollingHorizontal" },
            { CaptureMode::repeatLast, "repeatLast" }, { CaptureMode::append, "append" },
            { CaptureMode::timed, "timed" } });
    }
    {
        SCOPED_TRACE("OCRCaptureMode");
        expectStoredValues<OCRCaptureMode>(
            { { OCRCaptureMode::area, "area" }, { OCRCaptureMode::window, "window" },
                { OCRCaptureMode::scrolling, "scrolling" }, { OCRCaptureMode::qr, "qr" },
                { OCRCaptureMode::table, "table" }, { OCRCaptureMode::repeatLast, "repeatLast" } });
    }
    {
        SCOPED_TRACE("ThenAction");
        expectStoredValues<ThenAction>({ { ThenAction::editor, "editor" }, { ThenAction::save, "save" },
            { ThenAction::copy, "copy" }, { ThenAction::thumbnail, "thumbnail" },
            { ThenAction::upload, "upload" }, { ThenAction::paste, "paste" } });
    }
    {
        SCOPED_TRACE("SensitiveHit::Kind");
        expectStoredValues<SensitiveHit::Kind>({ { SensitiveHit::Kind::phone, "phone" },
            { SensitiveHit::Kind::email, "email" }, { SensitiveHit::Kind::card, "card" },
            { SensitiveHit::Kind::nationalID, "nationalID" }, { SensitiveHit::Kind::otp, "otp" },
            { SensitiveHit::Kind::token, "token" }, { SensitiveHit::Kind::crypto, "crypto" },
            { SensitiveHit::Kind::bankAccount, "bankAccount" } });
    }
    EXPECT_EQ(fromRaw<CaptureMode>(u"Area"), std::nullopt);
    // This text identifies the document type outside the program, so it is fixed here as a
    // literal.
    EXPECT_EQ(QString(DocumentType::shotDocument), QStringLiteral("app.olvenna.vantle.document"));
}

QString repeated(const QString& unit, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// The title is the first line with something other than white space on it, trimmed at both ends.
// Up to 90 characters stay whole; a longer line keeps 89 and gets an ellipsis, which makes 90
// again.
TEST(RecentTextItemTest, TitleIsTheFirstNonBlankLineShortenedByGraphemes)
{
    const QString ninety = repeated(QStringLiteral("a"), 90);
    const QString ninetyOne = repeated(QStringLiteral("b"), 91);
    // "e" followed by a combining acute accent: two UTF-16 units, one character as the user sees it.
    const QString composed = QStringLiteral("e\u0301");
    // A flag: two surrogate pairs, one character.
    const QString flag = QStringLiteral("\U0001F1FB\U0001F1F3");
    struct Row {
        const char* name;
        QString text;
        QString title;
    };
    // The composed and flag rows tell characters from UTF-16 units: 90 accented letters are 180
    // units and still stay whole, and 91 flags of four units each are cut after the 89th flag, not
    // inside one. The rows with vertical tab, form feed, next line and the Unicode separators
    // check that these end a line or count as blank.
    const Row rows[] = {
        { "blank lines first", QStringLiteral("\n\n   \n  two words  \nmore"), QStringLiteral("two words") },
        { "90 characters", ninety, ninety },
        { "91 characters", ninetyOne, repeated(QStringLiteral("b"), 89) + QStringLiteral("…") },
        { "only blanks", QStringLiteral(" \n\t\r\n"), QString() },
        { "empty", QString(), QString() },
        { "tabs and no-break spaces trimmed", QStringLiteral("\t\u00A0 x y \t"), QStringLiteral("x y") },
        { "CR LF", QStringLiteral("\r\n\r\nfirst\r\nsecond"), QStringLiteral("first") },
        { "vertical tab", QStringLiteral(" \u000B a"), QStringLiteral("a") },
        { "form feed", QStringLiteral("\u000C\u000Cb\u000Cc"), QStringLiteral("b") },
        { "next line", QStringLiteral("\u0085c"), QStringLiteral("c") },
        { "line separator", QStringLiteral("  \u2028d\u2028e"), QStringLiteral("d") },
        { "paragraph separator", QStringLiteral("f\u2029g"), QStringLiteral("f") },
        { "90 composed characters", repeated(composed, 90), repeated(composed, 90) },
        { "91 composed characters", repeated(composed, 91), repeated(composed, 89) + QStringLiteral("…") },
        { "91 flags", repeated(flag, 91), repeated(flag, 89) + QStringLiteral("…") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecentTextItem item { QUuid::createUuid(), QDateTime::currentDateTime(), row.text,
            QStringLiteral("text"), std::nullopt };
        EXPECT_EQ(item.title(), row.title);
    }
}

TEST(ShotTest, SizesAndViewImageFollowTheScale)
{
    QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    const Shot shot(image, 2.0);
    EXPECT_EQ(shot.pixelSize(), QSize(2880, 1800));
    // Points are pixels divided by the scale: 2880 / 2 = 1440 and 1800 / 2 = 900.
    EXPECT_EQ(shot.pointSize(), QSizeF(1440, 900));
    const QImage view = shot.viewImage();
    EXPECT_EQ(view.devicePixelRatio(), 2.0);
    EXPECT_EQ(view.deviceIndependentSize(), QSizeF(1440, 900));
    EXPECT_EQ(shot.image.devicePixelRatio(), 1.0) << "the view copy leaves the shot's own image alone";

    const Shot odd(QImage(3, 5, QImage::Format_RGB32), 2.0);
    // 3 / 2 and 5 / 2 keep their halves; point sizes are not rounded to whole numbers.
    EXPECT_EQ(odd.pointSize(), QSizeF(1.5, 2.5));
}

TEST(ShotTest, StartsWithoutNameFileOrRectAndWithAFreshIdentity)
{
    // Taken before the shots are made, so the default date can be checked as not earlier than this
    // without knowing the exact time.
    const QDateTime before = QDateTime::currentDateTime();
    const auto first = std::make_shared<Shot>(QImage(1, 1, QImage::Format_RGB32));
    const auto second = std::make_shared<Shot>(QImage(1, 1, QImage::Format_RGB32));
    EXPECT_NE(first->id, second->id);
    EXPECT_FALSE(first->id.isNull());
    EXPECT_FALSE(first->preferredName);
    EXPECT_FALSE(first->fileURL);
    EXPECT_FALSE(first->sourceRect);
    EXPECT_FALSE(first->hasAlpha);
    EXPECT_EQ(first->context, ShotContext {});
    EXPECT_GE(first->date, before);

    const QUuid id = QUuid::createUuid();
    const QDateTime date(QDate(2026, 3, 4), QTime(9, 5, 3));
    ShotContext context;
    context.appName = QStringLiteral("Terminal");
    // Gives every constructor argument a value that differs from its default, so an argument that
    // was ignored or swapped would show in the checks below.
    const Shot given(QImage(4, 4, QImage::Format_ARGB32), 1.5, date, context, QRectF(1, 2, 3, 4),
        QStringLiteral("/tmp/x.png"), true, id);
    EXPECT_EQ(given.id, id);
    EXPECT_EQ(given.scale, 1.5);
    EXPECT_EQ(given.date, date);
    EXPECT_EQ(given.context, context);
    EXPECT_EQ(given.sourceRect, QRectF(1, 2, 3, 4));
    EXPECT_EQ(given.fileURL, QStringLiteral("/tmp/x.png"));
    EXPECT_TRUE(given.hasAlpha);
}

} // namespace

TEST(ShotTest, ShotsOfOneSecondAreNumberedLikeTheirFiles)
{
    // The titles below follow this template, so it is set explicitly and does not depend on what
    // the shared store holds.
    AppSettings::shared().setNameTemplate(QStringLiteral("Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss}"));
    struct Row {
        const char* name;
        QTime time;
        const char* title;
    };
    const QDate day(2026, 12, 18);
    // The order of the rows matters, because numbering carries over from one capture to the next.
    // Times 10, 400 and 999 ms share the second 48 and give no suffix, 2 and 3; second 49 begins
    // without a suffix again.
    for (const Row& row : {
             Row { "the first shot of a second", QTime(3, 58, 48, 10), "Shot 2026-12-18 03.58.48" },
             Row { "a second one in that second", QTime(3, 58, 48, 400), "Shot 2026-12-18 03.58.48 2" },
             Row { "and a third", QTime(3, 58, 48, 999), "Shot 2026-12-18 03.58.48 3" },
             Row { "the next second starts again", QTime(3, 58, 49, 0), "Shot 2026-12-18 03.58.49" },
             Row { "its second shot", QTime(3, 58, 49, 1), "Shot 2026-12-18 03.58.49 2" },
         }) {
        SCOPED_TRACE(row.name);
        const Shot shot(QImage(1, 1, QImage::Format_RGB32), 1.0, QDateTime(day, row.time));
        // Has to come before the name is asked for: it is this call that registers the shot as a
        // capture and gives it its number.
        ShotNames::numberCapture(shot);
        EXPECT_EQ(ShotNames::templateName(shot), row.title);
    }
    // A shot that is no capture (opened from a file, reopened from the history) is named by the
    // template alone.
    const Shot opened(QImage(1, 1, QImage::Format_RGB32), 1.0, QDateTime(day, QTime(3, 58, 49, 2)));
    // The shot lies in second 49 as well, where two captures were counted, but it was not passed
    // to numberCapture() and so gets no suffix.
    EXPECT_EQ(ShotNames::templateName(opened), "Shot 2026-12-18 03.58.49");
}
