#include "KivOCR/InfoExtractor/InfoExtractor.h"

#include "KivKit/Lang.h"
#include "KivOCR/InfoExtractor/DataDetectors.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/TextLayout/NumberNormalizer.h"

#include <QLocale>
#include <QSet>
#include <QUrlQuery>

#include <cmath>

namespace InfoExtractor {

namespace InfoExtractorLocal {

using Kind = InfoItem::Kind;

QRegularExpression compiled(const QString& pattern, bool caseless = false)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseless)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

struct Patterns {
    QRegularExpression email
        = compiled(QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}"));
    QRegularExpression numericDate = compiled(QStringLiteral(
        "(?<![\\d/.\\-])(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{4}|\\d{2})(?![\\d/\\-]|\\.\\d)"));
    // "14:30", "19h30", "8g15" and the Vietnamese "14 giờ 30".
    QRegularExpression time = compiled(
        QStringLiteral("(?<![\\d:])([01]?\\d|2[0-3])\\s?(?:[:hg]|giờ|Giờ)\\s?([0-5]\\d)(?![\\d])"));
    // One separator throughout the groups: in "2 500.000 đồng" (a quantity, then an amount) the
    // space is no thousands separator.
    QRegularExpression trailingAmount = compiled(QStringLiteral(
        "(?<![\\d.,])(?:\\d{1,3}([.,\\x{00A0} ])\\d{3}(?:\\1\\d{3})*|\\d+)(?:[.,]\\d{1,2})?\\s?(?:₫|"
        "đồng|Đồng|đ|VNĐ|VND|vnđ|vnd|USD|EUR|k|K)(?![\\p{L}\\d])"));
    QRegularExpression leadingAmount
        = compiled(QStringLiteral("[$€£¥]\\s?(?:\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.\\d{1,2})?(?![\\d])"));
    QRegularExpression labelledCode
        = compiled(QStringLiteral("(?i:mã(?:\\s+(?:đặt chỗ|đặt vé|đơn hàng|đơn|vé|booking|giao dịch|xác "
                                  "nhận|vận đơn|OTP))?|order|booking|"
                                  "reference|ref|PNR|tracking|invoice|đơn hàng|hoá đơn|hóa "
                                  "đơn)\\s*(?:#|:|số|no\\.?|là)?\\s*#?([A-Z0-9][A-Z0-9\\-]{3,})"));
    QRegularExpression dashedCode
        = compiled(QStringLiteral("(?<![\\w\\-.@])#?(?=[A-Z0-9\\-]*\\d)(?=[A-Z0-9\\-]*[A-Z])[A-Z0-9]{2,}(?:-["
                                  "A-Z0-9]{2,})+(?![\\w\\-])"));
    QRegularExpression vnPhone
        = compiled(QStringLiteral("(?<![\\d+])(?:\\+84|0)[ .\\-]?[1-9](?:[ .\\-]?\\d){7,9}(?![\\d])"));
    QRegularExpression hotline
        = compiled(QStringLiteral("(?<![\\d])(?:1900|1800)[ .]?\\d{2,4}(?:[ .]?\\d{2,4})?(?![\\d])"));
    QRegularExpression plausibleDate = compiled(QStringLiteral("\\b(19|20)\\d{2}\\b|[A-Za-z]{3,}"));
    QRegularExpression timeInDate
        = compiled(QStringLiteral("\\d{1,2}[:h.]\\d{2}|\\b\\d{1,2}\\s?(am|pm)\\b|\\b\\d{1,2}\\s?giờ"), true);
    // The spelled-out currency, taken off before the number is read.
    QRegularExpression currencyWord = compiled(QStringLiteral("đồng$"), true);
    // A line that states a total (not a subtotal); its amount is the sum the layout shows.
    QRegularExpression totalLabel
        = compiled(QStringLiteral("(?<![\\p{L}\\-])(?:grand total|total|amount "
                                  "due|balance due|tổng cộng|tổng tiền|tổng|cần thanh "
                                  "toán|phải trả)(?!\\p{L})"),
            true);
    QRegularExpression thousandSuffix = compiled(QStringLiteral("[kK]$"));
};

const Patterns& patterns()
{
    static const Patterns shared;
    return shared;
}

struct Range {
    qsizetype start = 0;
    qsizetype length = 0;
    bool intersects(const Range& other) const
    {
        return std::min(start + length, other.start + other.length) - std::max(start, other.start) > 0;
    }
};

// The working state of one extraction.
struct Extraction {
    const QString& text;
    QList<std::pair<Range, Kind>> taken;
    QList<InfoItem> items;
    QList<double> amounts;
    // Where each amount of `amounts` was found, in the same order.
    QList<Range> amountRanges;
    QSet<QString> currencies;

    bool isFree(const Range& range) const
    {
        for (const auto& [other, kind] : taken) {
            if (other.intersects(range))
                return false;
        }
        return true;
    }

    void record(InfoItem item, const Range& range)
    {
        taken.append({ range, item.kind });
        for (const InfoItem& existing : items) {
            if (existing.kind == item.kind && existing.value == item.value)
                return;
        }
        items.append(std::move(item));
    }
};

InfoItem makeItem(Kind kind, const QString& text)
{
    InfoItem item;
    item.kind = kind;
    item.display = text;
    item.value = text;
    return item;
}

Range rangeOf(const QRegularExpressionMatch& match, int group = 0)
{
    return { match.capturedStart(group), match.capturedLength(group) };
}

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

QString formattedTotal(double total, const QString& currency)
{
    const QLocale locale = Lang::shared().current() == AppLanguage::vi
        ? QLocale(QLocale::Vietnamese, QLocale::Vietnam)
        : QLocale(QLocale::English, QLocale::UnitedStates);
    QString amount = locale.toString(total, 'f', 2);
    const QString decimal = locale.decimalPoint();
    if (amount.contains(decimal)) {
        while (amount.endsWith(QLatin1Char('0')))
            amount.chop(1);
        if (amount.endsWith(decimal))
            amount.chop(decimal.size());
    }
    if (currency == QLatin1String("$") || currency == QStringLiteral("€") || currency == QStringLiteral("£")
        || currency == QStringLiteral("¥"))
        return currency + amount;
    if (currency == QLatin1String("vnd"))
        return amount + QStringLiteral(" ₫");
    return amount + QLatin1Char(' ') + currency.toUpper();
}

void numericDates(Extraction& work, bool dayFirst)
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
        if (!yearOk)
            year = 2000;
        else if (year < 100)
            year += 2000;
        int month = b;
        int day = a;
        if (a < 13 && !dayFirst) {
            month = a;
            day = b;
        }
        if (month >= 13)
            std::swap(month, day);
        if (day < 1 || day > 31 || month < 1 || month > 12)
            continue;

        InfoItem item = makeItem(Kind::date, match.captured());
        const qsizetype from = std::max<qsizetype>(0, range.start - 24);
        const qsizetype to = std::min(text.size(), range.start + range.length + 24);
        const QString window = text.mid(from, to - from);
        std::optional<QRegularExpressionMatch> nearest;
        for (auto times = patterns().time.globalMatch(window); times.hasNext();) {
            const QRegularExpressionMatch candidate = times.next();
            const qsizetype distance = std::abs(from + candidate.capturedStart() - range.start);
            if (!nearest || distance < std::abs(from + nearest->capturedStart() - range.start))
                nearest = candidate;
        }
        // Lenient like a calendar: the 31st of a short month runs into the next one.
        QDateTime moment(QDate(year, month, 1).addDays(day - 1), QTime(0, 0));
        if (nearest) {
            const Range timeRange { from + nearest->capturedStart(), nearest->capturedLength() };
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
                range = { start, end - start };
            }
        }
        item.date = moment;
        work.record(std::move(item), range);
    }
}

void amounts(Extraction& work)
{
    for (const QRegularExpression* pattern : { &patterns().trailingAmount, &patterns().leadingAmount }) {
        for (auto it = pattern->globalMatch(work.text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const Range range = rangeOf(match);
            if (!work.isFree(range))
                continue;
            const QString trimmed = OCRText::trimBlanks(match.captured());
            QString copy = trimmed;
            copy.remove(patterns().thousandSuffix);
            copy.remove(patterns().currencyWord);
            const std::optional<QString> canonical = NumberNormalizer::normalize(copy, QStringLiteral("."));
            const std::optional<double> parsed
                = canonical ? NumberNormalizer::doubleValue(*canonical) : std::optional<double>();
            if (!parsed)
                continue;
            double number = *parsed;
            InfoItem item = makeItem(Kind::money, trimmed);
            if (trimmed.endsWith(QLatin1Char('k')) || trimmed.endsWith(QLatin1Char('K'))) {
                number *= 1000;
                item.value = NumberNormalizer::numberText(number);
            } else {
                item.value = *canonical;
            }
            work.amounts.append(number);
            work.amountRanges.append(range);
            QString word;
            for (const QChar c : trimmed) {
                if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') || OCRText::isBlank(c))
                    continue;
                word += c;
            }
            word = word.toLower();
            word.remove(QLatin1Char('k'));
            if (word.isEmpty() || word == QStringLiteral("₫") || word == QStringLiteral("đ")
                || word == QStringLiteral("vnđ") || word == QLatin1String("vnd")
                || word == QStringLiteral("đồng"))
                word = QStringLiteral("vnd");
            work.currencies.insert(word);
            work.record(std::move(item), range);
        }
    }
}

void codes(Extraction& work)
{
    for (const QRegularExpression* pattern : { &patterns().labelledCode, &patterns().dashedCode }) {
        for (auto it = pattern->globalMatch(work.text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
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
            if (code.size() < 4 || digits == 0 || (digits == code.size() && code.size() < 6))
                continue;
            const bool known = std::any_of(work.items.begin(), work.items.end(),
                [&](const InfoItem& item) { return item.kind == Kind::code && item.value == code; });
            const bool inside = std::any_of(work.taken.begin(), work.taken.end(), [&](const auto& entry) {
                return entry.second != Kind::link && entry.first.intersects(range);
            });
            if (known || inside)
                continue;
            work.items.append(makeItem(Kind::code, code));
        }
    }
}

struct LineAmount {
    qsizetype line = 0;
    qsizetype start = 0;
    double value = 0;
};

// The amounts that can add up to a total. On a row that holds several amounts (quantity × unit
// price = line amount) only the last one, the row's own amount, counts: unit prices are never added
// in. A text of one line keeps all its amounts.
QList<LineAmount> summableAmounts(const Extraction& work)
{
    QList<LineAmount> all;
    for (qsizetype i = 0; i < work.amounts.size(); ++i) {
        const qsizetype start = work.amountRanges.at(i).start;
        all.append({ work.text.left(start).count(QLatin1Char('\n')), start, work.amounts.at(i) });
    }
    QSet<qsizetype> lines;
    for (const LineAmount& amount : all)
        lines.insert(amount.line);
    if (lines.size() < 2)
        return all;
    QList<LineAmount> last;
    for (const LineAmount& amount : all) {
        const bool later = std::any_of(all.begin(), all.end(),
            [&](const LineAmount& other) { return other.line == amount.line && other.start > amount.start; });
        if (!later)
            last.append(amount);
    }
    return last;
}

// The amount of the last line labelled as a total, when there is one.
std::optional<double> labelledTotal(const Extraction& work, const QList<LineAmount>& amounts)
{
    const QStringList lines = work.text.split(QLatin1Char('\n'));
    std::optional<double> found;
    for (const LineAmount& amount : amounts) {
        const QString line = lines.value(amount.line);
        if (patterns().totalLabel.match(line).hasMatch())
            found = amount.value;
    }
    return found;
}

void total(Extraction& work)
{
    if (work.amounts.size() < 2 || work.currencies.size() != 1)
        return;
    const QList<LineAmount> amounts = summableAmounts(work);
    if (amounts.size() < 2)
        return;
    double largest = amounts.first().value;
    double sum = 0;
    for (const LineAmount& amount : amounts) {
        largest = std::max(largest, amount.value);
        sum += amount.value;
    }
    const double value
        = labelledTotal(work, amounts).value_or(std::abs(sum - largest - largest) < 0.005 ? largest : sum);
    const QString text = formattedTotal(value, *work.currencies.begin());
    const QString count = QString::number(amounts.size());
    InfoItem item;
    item.kind = Kind::total;
    item.display = Lang::pick(text + QStringLiteral(" (total of ") + count + QStringLiteral(" amounts)"),
        text + QStringLiteral(" (tổng ") + count + QStringLiteral(" số)"));
    item.value = NumberNormalizer::numberText(value);
    work.items.removeIf([](const InfoItem& existing) { return existing.kind == Kind::money; });
    work.items.append(std::move(item));
}

} // namespace InfoExtractorLocal

using namespace InfoExtractorLocal;

const QRegularExpression& vietnameseLetter()
{
    static const QRegularExpression pattern(
        QStringLiteral("[ăâđêôơưĂÂĐÊÔƠƯạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ]"));
    return pattern;
}

QList<InfoItem> extract(const QString& text)
{
    Extraction work { text, {}, {}, {}, {}, {} };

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
    numericDates(work, vietnamese || Lang::shared().current() == AppLanguage::vi);

    for (const DataDetectors::Match& found : DataDetectors::dates(text)) {
        const Range range { found.start, found.length };
        const QString matched = text.mid(found.start, found.length);
        if (!work.isFree(range) || !found.date || !patterns().plausibleDate.match(matched).hasMatch())
            continue;
        InfoItem item = makeItem(Kind::date, matched);
        item.date = found.date;
        item.hasTime = patterns().timeInDate.match(matched).hasMatch();
        work.record(std::move(item), range);
    }

    amounts(work);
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
        if (digits < 8 || (!phone.startsWith(QLatin1Char('+')) && digits > 11))
            continue;
        InfoItem item = makeItem(Kind::phone, phone);
        item.url = telURL(phone);
        work.record(std::move(item), range);
    }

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

    total(work);
    std::stable_sort(work.items.begin(), work.items.end(), [](const InfoItem& a, const InfoItem& b) {
        return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    });
    return work.items;
}

} // namespace InfoExtractor
