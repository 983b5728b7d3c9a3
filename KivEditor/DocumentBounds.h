#pragma once

#include "KivEditor/Annotation.h"
#include "KivKit/Image/ImageCodec.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// How much one document may hold. A package from outside that holds more is refused, and the
// editor's own edits never make more, so every document the editor saves opens again. Measured on
// a 4K shot (bench/DocumentBoundsBench): a pen stroke costs about 10 µs a point to draw and a
// package about 6 µs and 0.4 KB a point to read; a text about 1 µs a character to lay out.
class DocumentBounds {
public:
    // Annotations of any kind, and distinct pasted images.
    static constexpr qsizetype maxAnnotations = 10000;
    static constexpr qsizetype maxImages = 500;
    // Points of one annotation: a longer pen stroke goes on as a new one, so this only keeps each
    // stroke's drawing (live while it is drawn, again when an edit touches it) near 100 ms.
    static constexpr qsizetype maxStrokePoints = 10000;
    // Points of all annotations: eight pages of handwriting, read in about a second and 100 MB.
    static constexpr qsizetype maxPoints = 200000;
    // Characters (UTF-16 units) of one text, and of all texts together.
    static constexpr qsizetype maxTextLength = 100000;
    static constexpr qsizetype maxText = 200000;
    // Pixels of the base and the pasted images at four bytes each: as much as the editor opens
    // from an image file, so that whatever was opened and saved opens again.
    static constexpr qint64 maxImageMegabytes = ImageCodec::maxDecodeMegabytes;
    static constexpr qint64 maxImageBytes = maxImageMegabytes * 1024 * 1024;
    // The longest side of a pasted image, as the clipboard gives them.
    static constexpr int maxPastedSide = 16384;

    enum class Limit { annotations, images, strokePoints, points, textLength, text, imageBytes };

    // What a document holds, in the units of the bounds.
    struct Measure {
        qint64 annotations = 0;
        qint64 images = 0;
        qint64 longestStroke = 0;
        qint64 points = 0;
        qint64 longestText = 0;
        qint64 text = 0;
        qint64 imageBytes = 0;

        static Measure of(const QList<Annotation>& annotations);
        static Measure of(
            const QImage& base, const QList<Annotation>& annotations, const QHash<QUuid, QImage>& images);
    };

    // The bytes the bounds count for an image of that size.
    static qint64 imageBytes(qint64 width, qint64 height) { return width * height * 4; }

    // The first bound `measure` is over.
    static std::optional<Limit> over(const Measure& measure);
    // The first bound `after` is over where it also holds more than `before`: a change that
    // takes a document past a bound. A change that shrinks what is over, or keeps it, passes.
    static std::optional<Limit> grownOver(const Measure& before, const Measure& after);

    // Why a package is refused, ending a sentence: "a text longer than 100,000 characters."
    static QString refusal(Limit limit);
    // Why an edit is refused, a sentence of its own: "A document holds at most 10,000 annotations."
    static QString heldAtMost(Limit limit);
    // A count as the interface language writes it: "20,000" in English, "20.000" in Vietnamese.
    static QString countText(qint64 number);
};
