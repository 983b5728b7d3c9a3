#pragma once

#include "KivOCR/TextObservation.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// Puts back the key symbols ⌘ ⇧ ⌥ ⌃ ⏎ ⌫ ⎋ ⇥ that recognition reads as letters, digits and signs,
// by comparing the shapes of short suspicious words with rendered templates. Plain bitmap
// analysis; callable from any thread.
namespace KeySymbolFix {

struct Feature {
    std::vector<float> cells; // 16 × 16, row by row
    float aspect = 0;
    int height = 0;
};
struct Template {
    QString glyph;
    bool isSymbol = false;
    Feature feature;
};
struct Match {
    QString symbol;
    double symbolDistance = 0;
    QString character;
    double characterDistance = 0;
};

// Rewrites the text of observations whose short suspicious words are key symbols in `image`
// (the image they were recognised in, any format).
void apply(QList<TextObservation>& observations, const QImage& image);
// Built once, on first use.
const std::vector<Template>& templates();
std::optional<QString> classify(
    const QString& word, const QImage& grey, const QRectF& groupBox, const QRectF& lineBox);
Match match(const Feature& feature);
std::optional<Feature> feature(const std::vector<float>& grid, int gridWidth, int x0, int x1, int y0, int y1);
std::optional<Feature> glyphFeature(const QString& glyph, const QFont& font);

} // namespace KeySymbolFix
