#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Pages people grab text from, drawn at test time in the fonts of the desktop (Inter, DejaVu Sans),
// each with the exact text a grab of it should put on the clipboard.
namespace PageFixtures {

struct Page {
    QImage image;
    // The clipboard text of a grab with "Join broken lines" on.
    QString joined;
    // The same with it off: every screen line on a line of its own.
    QString lines;
};

// Lines drawn top-down at the left margin, one screen line each.
Page lines(const QStringList& lines, const QString& family, int pixelSize, int width = 900);
// A paragraph wrapped at `wrapWidth` pixels, drawn as its screen lines.
Page paragraph(const QString& text, const QString& family, int pixelSize, int wrapWidth);
// A grid of cells: columns `pitch` pixels apart, rows 1.8 line heights apart.
QImage table(const QList<QStringList>& rows, const QString& family, int pixelSize, int pitch);
// QR codes side by side, each about `side` pixels, on white.
QImage qrCodes(const QStringList& payloads, int side = 220);
// The page as a grab of its window catches it: inside the window's 1-px frame, beside a scroll
// bar, with a strip of the desktop around it.
Page framed(const Page& page);
// A whole 1920 × 1080 screen: a side bar, a tool bar and a window showing `lines` at 15 px.
QImage screen(const QStringList& lines);

// The form of one field per line, in English and in Vietnamese.
QStringList englishForm();
QStringList vietnameseForm();
// A paragraph long enough to wrap over several lines.
QString englishParagraph();
QString vietnameseParagraph();
// Tables with a header row.
QList<QStringList> fruitTable();
QList<QStringList> twelveRowTable();
// Header lines above a grid of cells, as an invoice shows them.
Page invoice(const QStringList& header, const QList<QStringList>& rows, const QString& family, int pixelSize,
    int pitch);
// An invoice with unit prices and line amounts, and its Vietnamese counterpart.
QStringList englishInvoiceHeader();
QList<QStringList> englishInvoiceRows();
QStringList vietnameseInvoiceHeader();
QList<QStringList> vietnameseInvoiceRows();

} // namespace PageFixtures
