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
// A 1000 × 300 block of interface text in DejaVu Sans 16 px, English or Vietnamese: file names
// and sizes in columns, a disk's free space, a total, a menu row (Vietnamese); with the text a grab
// copies (rows top-down, the pieces of a row joined by one space).
struct Block {
    QImage image;
    QString text;
};
Block interfaceBlock(bool vietnamese);
// A full screen of interface text: a side bar, a toolbar and paragraphs; `text` receives what it shows.
QImage screen(const QSize& size, QString* text);
// A photo-like picture: soft colour waves under fine grain, as a photograph or a wallpaper shows.
QImage photo(const QSize& size);
// The full screen of text with its right part (from x = 1088, a cell boundary of the picture
// finder) under a photo, and the same screen with that part left plain.
struct HalfPhoto {
    QImage mixed;
    QImage textOnly;
};
HalfPhoto halfPhotoScreen();
// Edit distance between the readings with white space collapsed, divided by the expected length.
double characterErrorRate(const QString& recognised, const QString& expected);

} // namespace RenderedText
