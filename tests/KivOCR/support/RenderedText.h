#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Images of known text drawn at test time, and the character error rate of a reading of them.
namespace RenderedText {

// Lines of interface text in English and in Vietnamese.
QStringList englishLines();
QStringList vietnameseLines();
// The lines drawn top-down in a UI font on a white region.
QImage region(const QStringList& lines, const QSize& size, int pixelSize = 16);
// A full screen of interface text: a side bar, a toolbar and paragraphs; `text` receives what it shows.
QImage screen(const QSize& size, QString* text);
// Edit distance between the readings with white space collapsed, divided by the expected length.
double characterErrorRate(const QString& recognised, const QString& expected);

} // namespace RenderedText
