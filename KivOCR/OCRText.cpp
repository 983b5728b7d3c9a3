/*
 * Stateless helpers for recognised text: they trim it, split it into characters, fold it for
 * comparison, correct letters and join boxes. Both trimming functions rest on the same blank test,
 * and the character count is derived from the boundary list. Positions are QString offsets in
 * UTF-16 units, so a character may span several of them. Each function leaves its arguments as
 * they are and returns a new value.
 */
#include "KivOCR/OCRText.h"

#include <QRegularExpression>

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace OCRText {

// Takes in the no-break and other Unicode spaces, but not line breaks, so trimBlanks stops at a
// newline where trimAll goes on.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString trimAll(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto white = [](QChar c) { return c.isSpace() || isBlank(c); };
    while (start < end && white(text.at(start)))
        ++start;
    while (end > start && white(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The list starts at 0 and ends at the text's size, so neighbouring entries enclose one character:
// "ab" gives 0, 1, 2. Empty text gives the single entry 0, which characterCount relies on to
// return 0.
std::vector<int> characterBoundaries(const QString& text)
{
    std::vector<int> bounds;
    bounds.push_back(0);
    if (text.isEmpty())
        return bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = finder.toNextBoundary();
    while (at > 0) {
        bounds.push_back(static_cast<int>(at));
        at = finder.toNextBoundary();
    }
    if (bounds.back() != text.size())
        bounds.push_back(static_cast<int>(text.size()));
    return bounds;
}

int characterCount(const QString& text)
{
    return static_cast<int>(characterBoundaries(text).size()) - 1;
}

QString fold(const QString& text)
{
    // Most lines are plain ASCII: nothing to decompose and no marks to drop.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toCaseFolded();
    // Decomposing parts "ệ" into "e" and two non-spacing marks, which the loop drops: "Tệp" folds
    // to "tep". The result can differ in length from the input, so offsets don't carry over. "đ"
    // has no decomposition and stays; plainD replaces it.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            // Steps over the low half too, or the next round would take it for a lone surrogate.
            const QChar low = decomposed.at(++i);
            if (QChar::category(QChar::surrogateToUcs4(c, low)) != QChar::Mark_NonSpacing) {
                kept.append(c);
                kept.append(low);
            }
        } else if (c.isSurrogate()) {
            kept.append(QChar(QChar::ReplacementCharacter)); // as a conversion to UCS-4 reads it
        } else if (c.category() != QChar::Mark_NonSpacing) {
            kept.append(c);
        }
    }
    return kept.toCaseFolded();
}

QString plainD(const QString& text)
{
    QString out = text;
    out.replace(QChar(0x0111), QLatin1Char('d'));
    out.replace(QChar(0x0110), QLatin1Char('D'));
    return out;
}

// Wider than the isDigit test in digitCount: "½" and "Ⅷ" pass here but are not counted there.
bool isNumeric(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter
        || category == QChar::Number_Other;
}

QRectF unite(const std::optional<QRectF>& a, const QRectF& b)
{
    if (!a)
        return b;
    // Plain minimum and maximum keep a box of zero size in the result, where QRectF::united would
    // ignore a null one.
    const double left = std::min(a->left(), b.left());
    const double top = std::min(a->top(), b.top());
    const double right = std::max(a->right(), b.right());
    const double bottom = std::max(a->bottom(), b.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

int digitCount(const QString& text)
{
    int count = 0;
    for (const QChar c : text) {
        if (c.isDigit())
            ++count;
    }
    return count;
}

QString codeDigits(const QString& text)
{
    // Two capitals or more, then an O the digits follow: in such a code the O stands for a zero. A
    // word of letters alone, an O before a letter and a formula ("CO2") stay as they are.
    static const QRegularExpression code(
        QStringLiteral("(?<![\\p{L}\\p{N}])(\\p{Lu}{2,4}-?)(O+)(\\d+)(?![\\p{L}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    QRegularExpressionMatchIterator it = code.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Each O becomes one zero, so the length holds and offsets matched in `text` stay valid in
        // `out`: "AB-OO7" becomes "AB-007".
        out.replace(match.capturedStart(2), match.capturedLength(2), QString(match.capturedLength(2), u'0'));
    }
    return out;
}

} // namespace OCRText
