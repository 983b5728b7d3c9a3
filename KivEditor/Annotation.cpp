/*
 * Stores an annotation as JSON, reads it back and compares two of them exactly. toJson() and
 * fromJson() share one set of keys, so a field added to one belongs in the other and in operator==
 * too. Reading is all or nothing: each value is checked for its type before it is used, and the
 * first failure ends in no annotation. The UUID and point helpers serve both directions, and texts
 * compare by canonical form, because the same letter can be encoded in more than one way.
 */
#include "KivEditor/Annotation.h"

#include "KivKit/Shot/RecognizedLine.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <cmath>

namespace AnnotationLocal {

// A point list compares exactly, coordinate by coordinate (QPointF's own == is fuzzy).
bool samePoints(const QList<QPointF>& a, const QList<QPointF>& b)
{
    // Equal sizes also make it valid to index both lists in the loop below.
    if (a.size() != b.size())
        return false;
    // Copies of a QList share their buffer until one is modified, so an unmodified copy is
    // recognised without walking its points.
    if (a.constData() == b.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].x() != b[i].x() || a[i].y() != b[i].y())
            return false;
    }
    return true;
}

// Accepts ASCII digits and letters only; QChar's own digit test would also take digits of other
// scripts.
bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// These names are the stored format. Renaming a required key makes existing JSON unreadable, while
// renaming one of the two optional keys silently drops its value.
const QString kId = QStringLiteral("id");
const QString kKind = QStringLiteral("kind");
const QString kPoints = QStringLiteral("points");
const QString kRect = QStringLiteral("rect");
const QString kColor = QStringLiteral("color");
const QString kWidth = QStringLiteral("width");
const QString kStroke = QStringLiteral("stroke");
const QString kFill = QStringLiteral("fill");
const QString kShadow = QStringLiteral("shadow");
const QString kCorner = QStringLiteral("corner");
const QString kText = QStringLiteral("text");
const QString kFontSize = QStringLiteral("fontSize");
const QString kNumber = QStringLiteral("number");
const QString kParam = QStringLiteral("param");
const QString kOpacity = QStringLiteral("opacity");
const QString kImageID = QStringLiteral("imageID");
const QString kCurved = QStringLiteral("curved");
const QString kSeed = QStringLiteral("seed");
const QString kOutline = QStringLiteral("outline");

} // namespace AnnotationLocal

Annotation::Annotation(AnnotationKind kind)
    : id(QUuid::createUuid())
    , kind(kind)
    , color(RGBA::defaultColor())
    , seed(QRandomGenerator::system()->bounded(100.0))
{
    // bounded() is half-open; drawing 0…100 closed only loses the single value 100 exactly.
}

// The text comes last because it may need normalising, which the cheaper comparisons before it
// usually spare. An absent outline differs from one stored as false, although hasOutline() treats
// both alike.
bool Annotation::operator==(const Annotation& other) const
{
    using namespace AnnotationLocal;
    return id == other.id && kind == other.kind && samePoints(points, other.points)
        && rectsExactlyEqual(rect, other.rect) && color == other.color && width == other.width
        && stroke == other.stroke && fill == other.fill && shadow == other.shadow && corner == other.corner
        && fontSize == other.fontSize && number == other.number && param == other.param
        && opacity == other.opacity && imageID == other.imageID && curved == other.curved
        && seed == other.seed && outline == other.outline && canonicallyEqual(text, other.text);
}

QJsonObject Annotation::toJson() const
{
    using namespace AnnotationLocal;
    // The order is kept because the index carries the meaning: 0 and 1 are the ends, 2 is the
    // bend.
    QJsonArray pointArray;
    for (const QPointF& point : points)
        pointArray.append(pointToJson(point));
    QJsonObject object {
        { kId, uuidText(id) },
        { kKind, rawToJson(kind) },
        { kPoints, pointArray },
        { kRect, rectToJson(rect) },
        { kColor, color.toJson() },
        { kWidth, width },
        { kStroke, rawToJson(stroke) },
        { kFill, fill },
        { kShadow, shadow },
        { kCorner, corner },
        { kText, text },
        { kFontSize, fontSize },
        { kNumber, number },
        { kParam, param },
        { kOpacity, opacity },
        { kCurved, curved },
        { kSeed, seed },
    };
    // An absent value leaves its key out; writing null instead would make fromJson() refuse the
    // whole object.
    if (imageID)
        object.insert(kImageID, uuidText(*imageID));
    if (outline)
        object.insert(kOutline, *outline);
    return object;
}

std::optional<Annotation> Annotation::fromJson(const QJsonValue& value)
{
    using namespace AnnotationLocal;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // Both helpers write to `out` only when the type matches. A missing key yields an undefined
    // value, which fails the same test as a wrong type.
    const auto number = [&](const QString& key, double& out) {
        const QJsonValue item = object.value(key);
        if (!item.isDouble())
            return false;
        out = item.toDouble();
        return true;
    };
    const auto boolean = [&](const QString& key, bool& out) {
        const QJsonValue item = object.value(key);
        if (!item.isBool())
            return false;
        out = item.toBool();
        return true;
    };

    // The private default constructor draws no random id or seed; both are filled from the JSON.
    // This value is dropped on every failing path, so it may be half filled until the end.
    Annotation a;
    const QJsonValue idValue = object.value(kId);
    const auto id = idValue.isString() ? uuidFromText(idValue.toString()) : std::nullopt;
    const auto kind = rawFromJson<AnnotationKind>(object.value(kKind));
    const auto stroke = rawFromJson<StrokeKind>(object.value(kStroke));
    const auto rect = rectFromJson(object.value(kRect));
    const auto color = RGBA::fromJson(object.value(kColor));
    const QJsonValue pointsValue = object.value(kPoints);
    const QJsonValue textValue = object.value(kText);
    const QJsonValue numberValue = object.value(kNumber);
    // All these optionals are tested here, which is what allows them to be dereferenced at the
    // end.
    if (!id || !kind || !stroke || !rect || !color || !pointsValue.isArray() || !textValue.isString())
        return std::nullopt;
    // An integer: a JSON number without a fractional part that fits.
    if (!numberValue.isDouble())
        return std::nullopt;
    const double numberDouble = numberValue.toDouble();
    // 3.0 passes, while 3.5 and 2147483648 are refused. The condition is negated as a whole so
    // that NaN, which fails every comparison, is refused too. The cast to int below relies on this
    // range.
    if (!(std::trunc(numberDouble) == numberDouble && std::abs(numberDouble) <= 2147483647.0))
        return std::nullopt;
    if (!number(kWidth, a.width) || !number(kFill, a.fill) || !number(kCorner, a.corner)
        || !number(kFontSize, a.fontSize) || !number(kParam, a.param) || !number(kOpacity, a.opacity)
        || !number(kSeed, a.seed) || !boolean(kShadow, a.shadow) || !boolean(kCurved, a.curved))
        return std::nullopt;

    const QJsonArray pointArray = pointsValue.toArray();
    a.points.reserve(pointArray.size());
    for (const QJsonValue& item : pointArray) {
        const auto point = pointFromJson(item);
        if (!point)
            return std::nullopt;
        a.points.append(*point);
    }
    // Asking contains() first separates an absent key, which is fine, from a present one of the
    // wrong type, which is an error.
    if (object.contains(kImageID)) {
        const QJsonValue imageValue = object.value(kImageID);
        const auto imageID = imageValue.isString() ? uuidFromText(imageValue.toString()) : std::nullopt;
        if (!imageID)
            return std::nullopt;
        a.imageID = imageID;
    }
    if (object.contains(kOutline)) {
        const QJsonValue outlineValue = object.value(kOutline);
        if (!outlineValue.isBool())
            return std::nullopt;
        a.outline = outlineValue.toBool();
    }
    a.id = *id;
    a.kind = *kind;
    a.stroke = *stroke;
    a.rect = *rect;
    a.color = *color;
    a.text = textValue.toString();
    a.number = static_cast<int>(numberDouble);
    return a;
}

QString uuidText(const QUuid& id)
{
    // QUuid writes lower-case digits, hence the conversion.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString& text)
{
    // 32 digits and 4 hyphens; the form with braces has 38 characters and stops here.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The groups have 8, 4, 4, 4 and 12 digits, which puts the hyphens at indexes 8, 13, 18
        // and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != u'-' : !AnnotationLocal::isHex(text[i]))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // QUuid reports a failed parse as the null id, so the text that really spells the null id has
    // to be told apart.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

QJsonValue pointToJson(const QPointF& point)
{
    return QJsonArray { point.x(), point.y() };
}

std::optional<QPointF> pointFromJson(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (array.size() != 2 || !array.at(0).isDouble() || !array.at(1).isDouble())
        return std::nullopt;
    return QPointF(array.at(0).toDouble(), array.at(1).toDouble());
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // Only texts outside ASCII can differ by composition alone.
    const auto ascii = [](const QString& s) {
        for (QChar c : s) {
            if (c.unicode() >= 0x80)
                return false;
        }
        return true;
    };
    // Both must be ASCII to settle it here: the Kelvin sign U+212A, for one, normalises to a plain
    // K, so an ASCII text can equal one that is not.
    if (ascii(a) && ascii(b))
        return false;
    // An e with acute compares equal whether it is U+00E9 or an e followed by U+0301.
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}
