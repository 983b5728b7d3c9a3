#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// One recognised line as the text engine returns it. Boxes are in pixels of the whole input
// image, origin top left.
struct TextObservation {
    // One glyph of the recogniser's reading: UTF-16 offsets [start, end) of `candidate.text`.
    struct Glyph {
        int start = 0;
        int end = 0;
        QRectF box;
    };
    // The recogniser's own reading, kept so that boxes of character ranges can be asked for later.
    struct Candidate {
        QString text;
        QList<Glyph> glyphs;
    };

    QString text;
    QRectF rect;
    float confidence = 0.0f;
    Candidate candidate;
    // The band the line was read in: its position in the image and the size actually recognised.
    QRectF tile;
};
