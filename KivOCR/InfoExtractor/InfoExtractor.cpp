/*
 * Runs the detectors one after another over the same text and gathers their results in one
 * InfoExtraction. The order is the priority: a range recorded by an early step is closed to the
 * later ones, so the more telling forms, such as e-mail addresses and links, come before bare
 * numbers. Codes are the exception, as they may lie inside a link and do not close their own
 * range. The total is made once the amounts are read, and the items are finally grouped by kind.
 */
#include "KivOCR/InfoExtractor/InfoExtractor.h"

#include "KivKit/Language/Lang.h"
#include "KivOCR/InfoExtractor/DataDetectors.h"
#include "KivOCR/InfoExtractor/InfoExtraction.h"
#include "KivOCR/InfoExtractor/InfoPatterns.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/TextLayout/NumberNormalizer.h"

#include <QLocale>
#include <QSet>
#include <QUrlQuery>

#include <cmath>

namespace InfoExtractor {

namespace InfoExtractorLocal {

using Kind = InfoItem::Kind;

const InfoPatterns& patterns()
{
    return InfoPatterns::shared();
}

using Range = InfoExtraction::Range;

InfoItem makeItem(Kind kind, const QString& text)
{
    return InfoExtraction::item(kind, text);
}

Range rangeOf(const QRegularExpressionMatch& match, int group = 0)
{
    return InfoExtraction::rangeOf(match, group);
}

// Keeps only digits and plus signs, so "+1 555-0100" becomes "tel:+15550100" while the item shows
// the number as written.
std::optional<QUrl> telURL(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('+'))
            digits += c;
    }
    const QUrl url(QStringLiteral("tel:") + digits);
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

void numericDates(InfoExtraction& work, bool dayFirst)
{
    const QString& text = work.text;
    for (auto it = patterns().numericDate.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        Range range = rangeOf(match);
        if (!work.isFree(range))
            continue;
        const int a = match.captured(1).toInt();
        const int b = match.captured(2).toInt();
        bool yearOk = false;
        int year = match.captured(3).toInt(&yearOk);
        // A year that does not parse, as when it is missing, becomes 2000, and a two-digit one is
        // moved into this century: 25 is 2025.
        if (!yearOk)
            year = 2000;
        else if (year < 100)
            year += 2000;
        int month = b;
        int day = a;
        // With the month first, 6/12 is 12 June; with the day first it is 6 December. A first
        // number above 12 can only be a day, whatever the setting.
        if (a < 13 && !dayFirst) {
            month = a;
            day = b;
        }
        // Rescues 6/25 in a day-first text, where 25 landed in the month. For 13/14 the swap does
        // not help, and the range check below rejects it.
        if (month >= 13)
            std::swap(month, day);
        if (day < 1 || day > 31 || month < 1 || month > 12)
            continue;

        InfoItem item = makeItem(Kind::date, match.captured());
        // Looks for a time up to 24 characters before or after the date, cut to the bounds of the
        // text. Offsets in the window need `from` added to become offsets in the text.
        const qsizetype from = std::max<qsizetype>(0, range.start - 24);
        const qsizetype to = std::min(text.size(), range.start + range.length + 24);
        const QString window = text.mid(from, to - from);
        std::optional<QRegularExpressionMatch> nearest;
        for (auto times = patterns().time.globalMatch(window); times.hasNext();) {
            const QRegularExpressionMatch candidate = times.next();
            // Distances are measured between the starts, so of equally distant times the first one
            // found is kept.
            const qsizetype distance = std::abs(from + candidate.capturedStart() - range.start);
            if (!nearest || distance < std::abs(from + nearest->capturedStart() - range.start))
                nearest = candidate;
        }
        // Lenient like a calendar: the 31st of a short month runs into the next one.
        QDateTime moment(QDate(year, month, 1).addDays(day - 1), QTime(0, 0));
        if (nearest) {
            const Range timeRange { from + nearest->capturedStart(), nearest->capturedLength() };
            // A time already taken by another item is left alone. The next nearest is not tried,
            // and the date then stays without a time.
            if (work.isFree(timeRange)) {
                const int hour = nearest->captured(1).toInt();
                const int minute = nearest->captured(2).toInt();
                const QString timeText = QStringLiteral("%1:%2")
                                             .arg(hour, 2, 10, QLatin1Char('0'))
                                             .arg(minute, 2, 10, QLatin1Char('0'));
                moment.setTime(QTime(hour, minute));
                item.display = timeText + QStringLiteral(" · ") + match.captured();
                item.value = timeText + QLatin1Char(' ') + match.captured();
                item.hasTime = true;
                const qsizetype start = std::min(range.start, timeRange.start);
                const qsizetype end
                    = std::max(range.start + range.length, timeRange.start + timeRange.length);
                // The range now spans the date, the time and whatever stands between them, so
                // later steps read none of it again.
                range = { start, end - start };
            }
        }
        item.date = moment;
        work.record(std::move(item), range);
    }
}

void codes(InfoExtraction& work)
{
    for (const QRegularExpression* pattern : { &patterns().labelledCode, &patterns().dashedCode }) {
        for (auto it = pattern->globalMatch(work.text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // A pattern with a group that took part marks the code itself there, leaving its label
            // out; otherwise the whole match is the code.
            const int group = match.lastCapturedIndex() >= 1 && match.capturedStart(1) >= 0 ? 1 : 0;
            const Range range = rangeOf(match, group);
            QString code = match.captured(group);
            const auto trimmable = [](QChar c) {
                return c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char('-');
            };
            while (!code.isEmpty() && trimmable(code.front()))
                code.remove(0, 1);
            while (!code.isEmpty() && trimmable(code.back()))
                code.chop(1);
            const int digits = OCRText::digitCount(code);
            // Drops what is too short or has no digit. Digits alone need at least six: "12345" is
            // refused, "123456" and "A-12" are kept.
            if (code.size() < 4 || digits == 0 || (digits == code.size() && code.size() < 6))
                continue;
            const bool known = std::any_of(work.items.begin(), work.items.end(),
                [&](const InfoItem& item) { return item.kind == Kind::code && item.value == code; });
            // A link does not block a code, so an order number within a web address is still
            // found. Every other taken range does.
            const bool inside = std::any_of(work.taken.begin(), work.taken.end(), [&](const auto& entry) {
                return entry.second != Kind::link && entry.first.intersects(range);
            });
            if (known || inside)
                continue;
            // Appended without record, so the range stays free and a phone number may still be
            // read from the same characters. That is why duplicates are checked by hand above.
            work.items.append(makeItem(Kind::code, code));
        }
    }
}

} // namespace InfoExtractorLocal

using namespace InfoExtractorLocal;

// One of these letters anywhere is enough to treat a text as Vietnamese. Accented letters such as
// é are not in the set, so "café" alone does not count.
const QRegularExpression& vietnameseLetter()
{
    static const QRegularExpression pattern(
        QStringLiteral("[ăâđêôơưĂÂĐÊÔƠƯạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ]"));
    return pattern;
}

QList<InfoItem> extract(const QString& text)
{
    InfoExtraction work(text);

    // Nothing is taken yet and matches of one pattern do not overlap, so no check for a free range
    // is needed.
    for (auto it = patterns().email.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        InfoItem item = makeItem(Kind::email, match.captured());
        const QUrl url(QStringLiteral("mailto:") + match.captured());
        if (url.isValid())
            item.url = url;
        work.record(std::move(item), rangeOf(match));
    }

    for (const DataDetectors::Match& link : DataDetectors::links(text)) {
        const Range range { link.start, link.length };
        if (!work.isFree(range) || !link.url || link.url->scheme().toLower() == QLatin1String("mailto"))
            continue;
        QString display = text.mid(link.start, link.length);
        for (const QLatin1String prefix :
            { QLatin1String("https://"), QLatin1String("http://"), QLatin1String("www.") }) {
            if (display.toLower().startsWith(prefix))
                display.remove(0, prefix.size());
        }
        InfoItem item = makeItem(Kind::link, display);
        item.value = link.url->toString(QUrl::FullyEncoded);
        item.url = link.url;
        work.record(std::move(item), range);
    }

    const bool vietnamese = vietnameseLetter().match(text).hasMatch();
    // Either sign is enough for day-first reading: Vietnamese letters in the text or Vietnamese as
    // the language of the application.
    numericDates(work, vietnamese || Lang::shared().current() == AppLanguage::vi);

    for (const DataDetectors::Match& found : DataDetectors::dates(text)) {
        const Range range { found.start, found.length };
        const QString matched = text.mid(found.start, found.length);
        if (!work.isFree(range) || !found.date || !patterns().plausibleDate.match(matched).hasMatch())
            continue;
        InfoItem item = makeItem(Kind::date, matched);
        item.date = found.date;
        // The detector returns midnight for a date without a time, so only the matched text can
        // tell whether one was written.
        item.hasTime = patterns().timeInDate.match(matched).hasMatch();
        work.record(std::move(item), range);
    }

    // Comes before the codes and phones, so that the digits of an amount are already taken when
    // those look for numbers.
    work.readAmounts();
    codes(work);

    for (const QRegularExpression* pattern : { &patterns().vnPhone, &patterns().hotline }) {
        for (auto it = pattern->globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (!work.isFree(rangeOf(match)))
                continue;
            InfoItem item = makeItem(Kind::phone, match.captured());
            item.url = telURL(match.captured());
            work.record(std::move(item), rangeOf(match));
        }
    }
    for (const DataDetectors::Match& found : DataDetectors::phones(text)) {
        const Range range { found.start, found.length };
        if (!work.isFree(range))
            continue;
        const QString phone = found.phone.value_or(text.mid(found.start, found.length));
        const int digits = OCRText::digitCount(phone);
        // Stricter than the detector, which lets 7 to 15 digits through: at least 8 here, and more
        // than 11 only after a plus sign.
        if (digits < 8 || (!phone.startsWith(QLatin1Char('+')) && digits > 11))
            continue;
        InfoItem item = makeItem(Kind::phone, phone);
        item.url = telURL(phone);
        work.record(std::move(item), range);
    }

    // Depends on the letters of the text alone; the language of the application plays no part
    // here.
    if (!vietnamese) {
        for (const DataDetectors::Match& found : DataDetectors::addresses(text)) {
            const Range range { found.start, found.length };
            if (!work.isFree(range))
                continue;
            const QString address = text.mid(found.start, found.length);
            InfoItem item = makeItem(Kind::address, address);
            // No map application answers a link on Linux: a map search in the browser does.
            QUrl url(QStringLiteral("https://www.openstreetmap.org/search"));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("query"), address);
            url.setQuery(query);
            if (url.isValid())
                item.url = url;
            work.record(std::move(item), range);
        }
    }

    work.addTotal();
    // A stable sort keeps the order of finding within a kind. The kinds follow their numeric order
    // in the enumeration, so changing that order changes the result.
    std::stable_sort(work.items.begin(), work.items.end(), [](const InfoItem& a, const InfoItem& b) {
        return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    });
    return work.items;
}

} // namespace InfoExtractor
