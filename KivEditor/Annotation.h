#pragma once

#include "KivEditor/AnnotationKind.h"
#include "KivEditor/RGBA.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// One mark on a shot: arrow, shape, stroke, text, counter, effect, spotlight, magnifier,
// measurement or pasted image. A plain value; every position and length is in pixels of the
// document's base image, origin top left, y down.
struct Annotation {
    QUuid id;
    AnnotationKind kind = AnnotationKind::arrow;
    // Per kind: the ends (and bend) of arrows, lines and measures, a stroke's polyline, a text
    // bubble's tail tip, a magnifier's lens centre.
    QList<QPointF> points;
    // Per kind: the box; its origin stands in for missing ends of arrows, lines and measures.
    QRectF rect;
    RGBA color;
    double width = 8;
    StrokeKind stroke = StrokeKind::normal;
    // rect/ellipse: fill alpha; text: above 0.5 a speech bubble.
    double fill = 0;
    bool shadow = true;
    double corner = 0;
    QString text;
    double fontSize = 26;
    int number = 1;
    // pen: smoothing; pixelate: block size; spotlight: darkness; magnifier: factor.
    double param = 0;
    double opacity = 1;
    std::optional<QUuid> imageID;
    bool curved = false;
    // Phase of the scribble wobble, fixed per annotation so it redraws the same.
    double seed = 0;
    std::optional<bool> outline;

    // A new annotation with the defaults: a fresh id, a random seed in 0…100, the default colour.
    explicit Annotation(AnnotationKind kind);

    // Every field equal, id included; numbers compare exactly (NaN never equals), texts by their
    // canonical (NFC) form so that precomposed and combining Vietnamese compare equal.
    bool operator==(const Annotation& other) const;

    // The JSON object of the annotation: every field under its own name; "imageID" and "outline"
    // only when present.
    QJsonObject toJson() const;
    // Every key but "imageID" and "outline" is required with its own JSON type; a wrong type, a
    // missing key or an unknown kind or stroke name gives none. Values are not range-checked.
    static std::optional<Annotation> fromJson(const QJsonValue& value);

    // --- Geometry (image pixels) ---

    // Ends of an arrow, line or measure, with the rect's origin standing in for missing points.
    QPointF p0() const;
    QPointF p1() const;
    // The text bubble's tail tip or the magnifier's lens centre.
    QPointF tailPoint() const;
    double lensRadius() const;
    double effectiveWidth() const;

    QPointF bendPoint() const;
    bool hasOutline() const;
    double outlineWidth(double scale) const;
    // Everything the annotation may paint, with margins.
    QRectF bounds() const;
    // The geometric box without stroke margins.
    QRectF frame() const;
    bool hitTest(const QPointF& point, double tolerance) const;
    QList<QPointF> handles() const;
    // A copy with handle `index` dragged to `point`; `constrain` is Shift held.
    Annotation movingHandle(int index, bool constrain, const QPointF& point) const;
    void move(double dx, double dy);
    // Image resize: points by (sx, sy), lengths by k.
    void scaled(double k, double sx, double sy);
    // Image rotation: points mapped by `map`, lengths by k; text and counter boxes stay upright.
    void transformed(const std::function<QPointF(const QPointF&)>& map, double k);

private:
    Annotation() = default;
};

// UUID text as stored: upper-case hexadecimal with hyphens, no braces.
QString uuidText(const QUuid& id);
// The 36-character hyphenated form in either letter case; none for anything else (braces too).
std::optional<QUuid> uuidFromText(const QString& text);

// JSON points [x, y]; none for anything but two numbers.
QJsonValue pointToJson(const QPointF& point);
std::optional<QPointF> pointFromJson(const QJsonValue& value);

// Exact equality of two texts after canonical composition.
bool canonicallyEqual(const QString& a, const QString& b);
