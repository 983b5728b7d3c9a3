#pragma once

#include "KivKit/Shot/RecognizedLine.h"
#include "KivKit/Shot/SensitiveHit.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Finds sensitive data in recognised text (phone numbers, e-mail addresses, payment cards,
// national identity numbers, one-time codes, keys and tokens, crypto addresses, bank accounts)
// and masks it. Apart from its compiled patterns it keeps no state; callable from any thread.
namespace SensitiveScanner {

// One match in a line: characters [start, end) counted in user-perceived characters.
struct SensitiveMatch {
    SensitiveHit::Kind kind = SensitiveHit::Kind::phone;
    int start = 0;
    int end = 0;
    bool operator==(const SensitiveMatch&) const = default;
};

// The matches of one line, with up to two lines before it as `context` for the keyword tests;
// sorted by position and never overlapping.
QList<SensitiveMatch> matches(const QString& line, const QString& context);
// Hits in lines recognised earlier; each rectangle covers the words of the match as the line's
// word boxes place them (a proportional share of the line without them), grown as coverOf grows it.
QList<SensitiveHit> hits(const QList<RecognizedLine>& lines);
// The box of the line's text [from, to) (UTF-16 offsets): the words it touches by their own boxes,
// a word it takes part of by the part's share of that word; a share of the line when the line has
// no word boxes that spell its text.
QRectF matchBox(const RecognizedLine& line, int from, int to);
// A match's box grown so that no ink of its letters stays outside: a fifth of the line's height,
// at least 2 px.
QRectF coverOf(const QRectF& box, double lineHeight);
// Every finding replaced by "••••".
QString redact(const QString& text);

// What scanning an image found. `recognized` is false when recognition could not run at all
// (no recogniser, no language data, an unreadable image): then nothing was checked, which is not
// the same as nothing found.
struct ScanResult {
    bool recognized = false;
    QList<SensitiveHit> hits;
    QList<RecognizedLine> lines;
};
// Recognises the image at the accurate level with the "ocr.languages" setting (Vietnamese and
// English when empty) and scans its lines. Blocking: never on the main thread.
ScanResult scanImage(const QImage& image);
// scanImage on the recognition queue; the completion runs on that worker thread.
void scan(const QImage& image, std::function<void(ScanResult)> completion);

// The checks behind the patterns, exposed for their own tests.
bool validIBAN(const QString& text);
bool luhn(const QString& digits);
bool looksLikeAmountOrYear(
    const QString& line, int numberEndUtf16, int numberStartUtf16, const QString& number);

} // namespace SensitiveScanner
