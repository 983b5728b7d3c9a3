#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// One line of recognised text. `rect` is in the pixels of the recognised image, origin top left.
struct RecognizedLine {
    QString text;
    QRectF rect;
    float confidence = 0.0f;
    // The line's parts, when the producer supplies them. Never written to JSON.
    std::optional<QList<RecognizedLine>> words;

    // Exact comparison: rectangles compare number for number, a not-a-number confidence never equals.
    bool operator==(const RecognizedLine& other) const;

    // {"text": …, "rect": [[x, y], [w, h]], "confidence": …}
    QJsonObject toJson() const;
    // All three members are required and typed; other members are ignored.
    static std::optional<RecognizedLine> fromJson(const QJsonValue& value);
};

// A rectangle as [[x, y], [width, height]], and back (none for any other shape).
QJsonValue rectToJson(const QRectF& rect);
std::optional<QRectF> rectFromJson(const QJsonValue& value);
// Exact equality of the four numbers (QRectF's own == is fuzzy).
bool rectsExactlyEqual(const QRectF& a, const QRectF& b);
