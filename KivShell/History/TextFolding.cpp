/*
 * Reduces text to a plain form for comparison and maps hits in that form back to the original.
 * Each code point is folded on its own, and the characters it yields carry the span it came from.
 * fold drops those spans, while find searches the folded haystack and builds its ranges from them.
 * Positions and lengths count UTF-16 units.
 */
#include "TextFolding.h"

namespace TextFoldingLocal {

// The folded text with, for each of its characters, the span of the original code point it came
// from.
struct Folded {
    // The three run in parallel: starts and ends hold one entry for each character of text.
    QString text;
    QList<int> starts;
    QList<int> ends;
};

void appendFolded(Folded& out, char32_t codePoint, int start, int end)
{
    // This letter has no Unicode decomposition, so dropping marks alone would not turn it into
    // "d".
    if (codePoint == 0x0111 || codePoint == 0x0110) {
        out.text.append(QLatin1Char('d'));
        out.starts.append(start);
        out.ends.append(end);
        return;
    }
    const QString decomposed = QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_KD);
    for (const char32_t part : decomposed.toUcs4()) {
        if (QChar::isMark(part))
            continue;
        QString lower = QString::fromUcs4(&part, 1).toCaseFolded();
        if (lower.size() == 1 && (lower.at(0) == QChar(0x0111) || lower.at(0) == QChar(0x0110)))
            lower = QStringLiteral("d");
        // One code point can give several characters, which then share its span: the ligature
        // U+FB01 becomes "f" and "i".
        for (const QChar c : lower) {
            out.text.append(c);
            out.starts.append(start);
            out.ends.append(end);
        }
    }
}

Folded foldWithOrigins(const QString& text)
{
    Folded out;
    out.text.reserve(text.size());
    for (int i = 0; i < text.size();) {
        const int start = i;
        char32_t codePoint = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            i += 2;
        } else {
            ++i;
        }
        appendFolded(out, codePoint, start, i);
    }
    return out;
}

bool isMarkAt(const QString& text, int index)
{
    if (index >= text.size())
        return false;
    if (text.at(index).isHighSurrogate() && index + 1 < text.size())
        return QChar::isMark(QChar::surrogateToUcs4(text.at(index), text.at(index + 1)));
    return text.at(index).isMark();
}

} // namespace TextFoldingLocal

namespace TextFolding {

QString fold(const QString& text)
{
    return TextFoldingLocal::foldWithOrigins(text).text;
}

QList<Range> find(const QString& haystack, const QString& needle)
{
    QList<Range> ranges;
    const QString foldedNeedle = fold(needle);
    if (foldedNeedle.isEmpty())
        return ranges;
    const TextFoldingLocal::Folded folded = TextFoldingLocal::foldWithOrigins(haystack);
    qsizetype from = 0;
    while (true) {
        const qsizetype hit = folded.text.indexOf(foldedNeedle, from);
        if (hit < 0)
            break;
        const qsizetype last = hit + foldedNeedle.size() - 1;
        const int start = folded.starts.at(hit);
        // Searching "co" in a "Cộng" stored with two separate marks gives 2 here; the loop below
        // takes in both marks, so the range runs from 0 to 4.
        int end = folded.ends.at(last);
        // A decomposed letter keeps its accents with it.
        while (TextFoldingLocal::isMarkAt(haystack, end))
            end += haystack.at(end).isHighSurrogate() ? 2 : 1;
        // Two hits can fall inside one code point: "f" is found twice in the ligature U+FB00, both
        // times with the same span, and only the first is kept.
        if (ranges.isEmpty() || ranges.last().start + ranges.last().length <= start)
            ranges.append({ start, end - start });
        from = hit + foldedNeedle.size();
    }
    return ranges;
}

bool contains(const QString& haystack, const QString& needle)
{
    // The test for an empty needle is needed because QString counts the empty string as contained
    // in any text.
    const QString foldedNeedle = fold(needle);
    return !foldedNeedle.isEmpty() && fold(haystack).contains(foldedNeedle);
}

} // namespace TextFolding
