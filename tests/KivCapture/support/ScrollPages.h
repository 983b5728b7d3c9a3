#pragma once

// Synthetic pages for the scrolling capture's tests: tall images of pseudo-text whose rows a
// stitcher can tell apart, drawn without fonts so that they need no GUI, and the frames a region
// over such a page would show.
#include <QImage>
#include <QList>
#include <QSize>

#include <string>

namespace ScrollPages {

// White paper with lines of pseudo-glyphs (dark, textured, random word lengths) every `pitch` rows.
QImage textPage(QSize size, quint32 seed, int pitch = 22);
// A bar in `background` with a few pseudo-glyphs: a sticky header or footer.
QImage bar(QSize size, QRgb background, quint32 seed);
// Like textPage, but every line is followed by a grey divider of identical rows, and the lines
// repeat the same words except a short number: a list of look-alike items.
QImage repeatedPage(QSize size, quint32 seed);

// What a region `height` rows high shows with the page scrolled to `offset`: page rows from
// `offset`, with `header` over its top rows and `footer` over its bottom rows (null: none).
QImage frame(
    const QImage& page, int offset, int height, const QImage& header = {}, const QImage& footer = {});
// The images one below the other (all of the first one's width).
QImage stack(const QList<QImage>& parts);
// Rows [first, first + count) of an image.
QImage rows(const QImage& image, int first, int count);

// Where two images differ first, comparing colours only ("" when equal).
std::string firstDifference(const QImage& actual, const QImage& expected);

} // namespace ScrollPages
