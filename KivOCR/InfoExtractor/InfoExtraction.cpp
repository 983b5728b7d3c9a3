/*
 * Holds what one extraction has found and works out the money amounts and their total. Detectors
 * ask whether a range is free before they record an item, because recording itself does not refuse
 * an overlap. Reading the amounts fills three private collections: values, their ranges in step
 * with them, and the currencies seen. The total is computed from these alone, so it has to come
 * after the reading, and it then replaces the single money items.
 */
#include "KivOCR/InfoExtractor/InfoExtraction.h"

#include "KivKit/Language/Lang.h"
#include "KivOCR/InfoExtractor/InfoPatterns.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/TextLayout/NumberNormalizer.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace InfoExtractionLocal {

QString formattedTotal(double total, const QString& currency)
{
    const QLocale locale = Lang::shared().current() == AppLanguage::vi
        ? QLocale(QLocale::Vietnamese, QLocale::Vietnam)
        : QLocale(QLocale::English, QLocale::UnitedStates);
    QString amount = locale.toString(total, 'f', 2);
    const QString decimal = locale.decimalPoint();
    if (amount.contains(decimal)) {
        // Trailing zeros are cut only when a decimal sign is present, so they are always decimals:
        // "12.50" becomes "12.5", and "1,500.00" becomes "1,500" once the bare sign is dropped
        // too.
        while (amount.endsWith(QLatin1Char('0')))
            amount.chop(1);
        if (amount.endsWith(decimal))
            amount.chop(decimal.size());
    }
    // These signs stand before the amount; other currencies follow it, so "usd" gives "12.5 USD".
    if (currency == QLatin1String("$") || currency == QStringLiteral("€") || currency == QStringLiteral("£")
        || currency == QStringLiteral("¥"))
        return currency + amount;
    if (currency == QLatin1String("vnd"))
        return amount + QStringLiteral(" ₫");
    return amount + QLatin1Char(' ') + currency.toUpper();
}

// The line counts from zero, while the start is an offset into the whole text, not into the line.
struct LineAmount {
    qsizetype line = 0;
    qsizetype start = 0;
    double value = 0;
};

// The amounts that can add up to a total. On a row that holds several amounts (quantity × unit
// price = line amount) only the last one, the row's own amount, counts: unit prices are never added
// in. A text of one line keeps all its amounts.
QList<LineAmount> summableAmounts(
    const QString& text, const QList<double>& amounts, const QList<InfoExtraction::Range>& ranges)
{
    QList<LineAmount> all;
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        const qsizetype start = ranges.at(i).start;
        all.append({ text.left(start).count(QLatin1Char('\n')), start, amounts.at(i) });
    }
    QSet<qsizetype> lines;
    for (const LineAmount& amount : all)
        lines.insert(amount.line);
    // With all amounts on one line there are no rows to tell apart, and keeping only the last
    // would leave nothing to add.
    if (lines.size() < 2)
        return all;
    QList<LineAmount> last;
    for (const LineAmount& amount : all) {
        // An amount stays only if none starts after it on its line: of "50,000 100,000" the
        // 100,000 remains.
        const bool later = std::any_of(all.begin(), all.end(),
            [&](const LineAmount& other) { return other.line == amount.line && other.start > amount.start; });
        if (!later)
            last.append(amount);
    }
    return last;
}

// The amount of the last line labelled as a total, when there is one.
std::optional<double> labelledTotal(const QString& text, const QList<LineAmount>& amounts)
{
    // Splitting at the same character that was counted for LineAmount makes its line number a
    // valid index here.
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::optional<double> found;
    for (const LineAmount& amount : amounts) {
        const QString line = lines.value(amount.line);
        if (InfoPatterns::shared().totalLabel.match(line).hasMatch())
            found = amount.value;
    }
    return found;
}

} // namespace InfoExtractionLocal

using namespace InfoExtractionLocal;

// The member is a reference, so the caller's string must outlive this object.
InfoExtraction::InfoExtraction(const QString& text)
    : text(text)
{ }

bool InfoExtraction::isFree(const Range& range) const
{
    for (const auto& [other, kind] : taken) {
        if (other.intersects(range))
            return false;
    }
    return true;
}

void InfoExtraction::record(InfoItem item, const Range& range)
{
    // The range is taken even when the item turns out to be a duplicate. Otherwise a later
    // detector could read the second occurrence as something else.
    taken.append({ range, item.kind });
    for (const InfoItem& existing : items) {
        if (existing.kind == item.kind && existing.value == item.value)
            return;
    }
    items.append(std::move(item));
}

InfoItem InfoExtraction::item(InfoItem::Kind kind, const QString& text)
{
    InfoItem made;
    made.kind = kind;
    made.display = text;
    made.value = text;
    return made;
}

InfoExtraction::Range InfoExtraction::rangeOf(const QRegularExpressionMatch& match, int group)
{
    return { match.capturedStart(group), match.capturedLength(group) };
}

void InfoExtraction::readAmounts()
{
    for (const QRegularExpression* pattern :
        { &InfoPatterns::shared().trailingAmount, &InfoPatterns::shared().leadingAmount }) {
        for (auto it = pattern->globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const Range range = rangeOf(match);
            if (!isFree(range))
                continue;
            const QString trimmed = OCRText::trimBlanks(match.captured());
            QString copy = trimmed;
            // The suffix and the currency are removed from a copy, so the item still displays the
            // amount as written. Text that does not normalise is skipped and its range stays free.
            copy.remove(InfoPatterns::shared().thousandSuffix);
            copy.remove(InfoPatterns::shared().currencyWord);
            const std::optional<QString> canonical = NumberNormalizer::normalize(copy, QStringLiteral("."));
            const std::optional<double> parsed
                = canonical ? NumberNormalizer::doubleValue(*canonical) : std::optional<double>();
            if (!parsed)
                continue;
            double number = *parsed;
            InfoItem found = item(InfoItem::Kind::money, trimmed);
            // "50k" is stored as 50000, both for the sum and as the item's value.
            if (trimmed.endsWith(QLatin1Char('k')) || trimmed.endsWith(QLatin1Char('K'))) {
                number *= 1000;
                found.value = NumberNormalizer::numberText(number);
            } else {
                found.value = *canonical;
            }
            // Added before record drops duplicates: two rows of 20,000 give one money item but
            // count twice in the total.
            amounts.append(number);
            amountRanges.append(range);
            QString word;
            for (const QChar c : trimmed) {
                if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') || OCRText::isBlank(c))
                    continue;
                word += c;
            }
            word = word.toLower();
            word.remove(QLatin1Char('k'));
            // What remains after digits, separators and blanks names the currency. The spellings
            // of the dong, and an amount without any currency, become one name, so that mixing
            // them does not look like several currencies to addTotal.
            if (word.isEmpty() || word == QStringLiteral("₫") || word == QStringLiteral("đ")
                || word == QStringLiteral("vnđ") || word == QLatin1String("vnd")
                || word == QStringLiteral("đồng"))
                word = QStringLiteral("vnd");
            currencies.insert(word);
            record(std::move(found), range);
        }
    }
}

void InfoExtraction::addTotal()
{
    // Amounts in different currencies cannot be added, and a single amount is its own total.
    if (amounts.size() < 2 || currencies.size() != 1)
        return;
    const QList<LineAmount> summable = summableAmounts(text, amounts, amountRanges);
    if (summable.size() < 2)
        return;
    double largest = summable.first().value;
    double sum = 0;
    for (const LineAmount& amount : summable) {
        largest = std::max(largest, amount.value);
        sum += amount.value;
    }
    // A labelled total wins. Otherwise 20, 30 and 50 sum to 100, and 100 - 50 - 50 is 0, so 50 is
    // already the total; 20, 30 and 40 leave 10, so the sum 90 is used. The tolerance absorbs
    // floating-point error.
    const double value
        = labelledTotal(text, summable).value_or(std::abs(sum - largest - largest) < 0.005 ? largest : sum);
    const QString shown = formattedTotal(value, *currencies.begin());
    // Counts every amount that took part, including a row that is itself the total.
    const QString count = QString::number(summable.size());
    InfoItem total;
    total.kind = InfoItem::Kind::total;
    total.display = Lang::pick(shown + QStringLiteral(" (total of ") + count + QStringLiteral(" amounts)"),
        shown + QStringLiteral(" (tổng ") + count + QStringLiteral(" số)"));
    total.value = NumberNormalizer::numberText(value);
    items.removeIf([](const InfoItem& existing) { return existing.kind == InfoItem::Kind::money; });
    items.append(std::move(total));
}
