/*
 * Turns free text into candidate matches with regular expressions and then checks in code what a
 * pattern cannot judge, such as real calendar dates, parseable URLs and digit counts. Each
 * detector builds its patterns once, walks all matches of the text and returns them with offsets
 * into that same text. Links, phones and addresses use one pattern each, so their matches come out
 * in text order and cannot overlap. Dates run four patterns over the same text, so there the
 * earlier pattern wins a contested range and the result is sorted at the end.
 */
#include "KivOCR/InfoExtractor/DataDetectors.h"

#include <QRegularExpression>

namespace DataDetectors {

namespace DataDetectorsLocal {

// The Unicode option makes \w and \b treat accented letters as word characters. Without it the \b
// in front of "ngày" and the letter checks around links would break in the middle of Vietnamese
// words.
QRegularExpression compiled(const QString& pattern, bool caseless = false)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseless)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

// The month name is a capturing group, so its number depends on where this piece is spliced in:
// group 1 when the month leads, group 2 when the day leads. The optional full stop stays outside
// the group.
const QString monthNames = QStringLiteral("(Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|June?|July?|"
                                          "Aug(?:ust)?|Sep(?:t(?:ember)?)?|Oct(?:ober)?|"
                                          "Nov(?:ember)?|Dec(?:ember)?)\\.?");
// Has no capturing group, so putting it in front of a pattern does not shift the group numbers
// read later.
const QString weekday = QStringLiteral("(?:(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)[a-z]*\\.?,?\\s+)?");
// Adds five groups: hour, minute and am/pm, then hour and minute of a 24-hour time. Both date
// patterns have three groups before it, so these are 4 to 8. "at 3 pm" fills 4 and 6, "15:30"
// fills 7 and 8.
const QString timeOfDay = QStringLiteral(
    "(?:,?\\s+(?:at\\s+)?(?:(\\d{1,2})(?::(\\d{2}))?\\s?([AaPp][Mm])\\b|(\\d{1,2}):(\\d{2})))?");

// Only the first three letters count, so "Sept" becomes "sep", index 8, month 9. An unknown name
// gives index -1 and so 0, which is no valid month and makes dateTime refuse the date.
int monthNumber(const QString& name)
{
    static const QStringList prefixes { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct",
        "nov", "dec" };
    return static_cast<int>(prefixes.indexOf(name.left(3).toLower())) + 1;
}

// Hour and minute from the time groups starting at `first` (12-hour with am/pm, or 24-hour).
std::optional<QTime> timeFrom(const QRegularExpressionMatch& match, int first)
{
    // A group that took no part in the match starts at -1, which tells the two ways of writing a
    // time apart.
    if (match.capturedStart(first) >= 0) {
        int hour = match.captured(first).toInt();
        const int minute = match.captured(first + 1).isEmpty() ? 0 : match.captured(first + 1).toInt();
        const bool pm = match.captured(first + 2).toLower() == QLatin1String("pm");
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon is added: 12 am is 0, 12 pm is 12 and
        // 3 pm is 15.
        hour = hour % 12 + (pm ? 12 : 0);
        return QTime(hour, minute);
    }
    if (match.capturedStart(first + 3) >= 0) {
        const QTime time(match.captured(first + 3).toInt(), match.captured(first + 4).toInt());
        // An impossible time such as "25:10" counts as no time, so the date itself survives at
        // midnight. The ISO and Vietnamese loops in dates are stricter and drop the whole match.
        return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDateTime> dateTime(int year, int month, int day, std::optional<QTime> time)
{
    const QDate date(year, month, day);
    // Days that do not exist, such as 30 February, end here as an empty result, which the caller
    // ignores.
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, time.value_or(QTime(0, 0)));
}

void addUnlessOverlapping(QList<Match>& found, const Match& match)
{
    for (const Match& other : found) {
        // Ranges are half-open, so 0 to 10 and 10 to 15 only touch and both stay. The match
        // already in the list wins, which makes the order of the calls an order of priority.
        if (match.start < other.start + other.length && other.start < match.start + match.length)
            return;
    }
    found.append(match);
}

void sortByStart(QList<Match>& found)
{
    std::stable_sort(
        found.begin(), found.end(), [](const Match& a, const Match& b) { return a.start < b.start; });
}

} // namespace DataDetectorsLocal

using namespace DataDetectorsLocal;

QList<Match> links(const QString& text)
{
    // The look-behind keeps a match from starting inside a word or after "@", so the domain of an
    // e-mail address is not taken for a link. The closing look-ahead belongs to the bare host
    // alone and refuses "name.com@".
    static const QRegularExpression pattern = compiled(
        QStringLiteral(
            "(?<![\\w@.\\-/])(?:(?:https?://)[^\\s<>\"]+|www\\.[^\\s<>\"]+|"
            "(?:[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?\\.)+"
            "(?:com|net|org|vn|io|dev|app|co|info|biz|edu|gov|me|ai|uk|us|de|fr|jp|shop|online|site|xyz)"
            "(?::\\d{1,5})?(?:/[^\\s<>\"]*)?(?![\\w@\\-]))"),
        true);
    QList<Match> found;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString candidate = match.captured();
        // Sentence punctuation and an unbalanced closing bracket after a link are not part of it.
        while (!candidate.isEmpty()) {
            // One character goes per pass, since removing one can expose another:
            // "example.com/a)." loses the full stop and then the bracket. "example.com/a_(b)"
            // keeps its bracket because the counts are equal.
            const QChar last = candidate.back();
            if (QStringLiteral(".,;:!?'\"").contains(last)) {
                candidate.chop(1);
            } else if (last == QLatin1Char(')')
                && candidate.count(QLatin1Char('(')) < candidate.count(QLatin1Char(')'))) {
                candidate.chop(1);
            } else {
                break;
            }
        }
        const bool hasScheme = candidate.startsWith(QLatin1String("http"), Qt::CaseInsensitive)
            && candidate.contains(QLatin1String("://"));
        // Without a scheme QUrl would read "example.com" as a path and find no host, so one is put
        // in front for parsing.
        const QUrl url(hasScheme ? candidate : QStringLiteral("http://") + candidate, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || !url.host().contains(QLatin1Char('.')))
            continue;
        // The length is that of the shortened candidate. Characters were removed only at the end,
        // so the start of the match still holds.
        found.append({ match.capturedStart(), candidate.size(), url, std::nullopt, std::nullopt });
    }
    return found;
}

QList<Match> dates(const QString& text)
{
    // The \b after the day keeps "June 2025" from being read as 20 June.
    static const QRegularExpression monthFirst = compiled(QStringLiteral("\\b") + weekday + monthNames
            + QStringLiteral("\\s+(\\d{1,2})(?:st|nd|rd|th)?\\b(?:,?\\s+(\\d{4})\\b)?") + timeOfDay,
        true);
    static const QRegularExpression dayFirst = compiled(QStringLiteral("\\b") + weekday
            + QStringLiteral("(\\d{1,2})(?:st|nd|rd|th)?\\s+(?:of\\s+)?") + monthNames
            + QStringLiteral("\\b(?:,?\\s+(\\d{4})\\b)?") + timeOfDay,
        true);
    static const QRegularExpression iso = compiled(
        QStringLiteral("(?<![\\d\\-])(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2}))?(?![\\d])"));
    // "ngày 12 tháng 6 năm 2025", optionally followed by its time: ", lúc 14 giờ 30", "lúc 9 giờ",
    // "14:30".
    static const QRegularExpression vietnamese = compiled(
        QStringLiteral("\\bngày\\s+(\\d{1,2})\\s+tháng\\s+(\\d{1,2})(?:\\s+năm\\s+(\\d{4}))?"
                       "(?:,?\\s+(?:lúc\\s+)?(?:(\\d{1,2})\\s?giờ(?:\\s?(\\d{1,2})(?:\\s?phút)?)?(?!\\d)|"
                       "(\\d{1,2})[:hg](\\d{2})(?!\\d)))?"),
        true);
    const int thisYear = QDate::currentDate().year();
    QList<Match> found;
    const auto add = [&](const QRegularExpressionMatch& match, std::optional<QDateTime> date) {
        if (date)
            addUnlessOverlapping(
                found, { match.capturedStart(), match.capturedLength(), std::nullopt, date, std::nullopt });
    };
    // The order of the four loops decides overlaps. In "5 May 10, 2025" the month-first pattern
    // takes "May 10, 2025", and the later day-first match "5 May" is dropped.
    for (auto it = iso.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        std::optional<QTime> time;
        if (m.capturedStart(4) >= 0)
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt());
        if (time && !time->isValid())
            continue;
        add(m, dateTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), time));
    }
    for (auto it = monthFirst.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int year = m.capturedStart(3) >= 0 ? m.captured(3).toInt() : thisYear;
        add(m, dateTime(year, monthNumber(m.captured(1)), m.captured(2).toInt(), timeFrom(m, 4)));
    }
    for (auto it = dayFirst.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int year = m.capturedStart(3) >= 0 ? m.captured(3).toInt() : thisYear;
        add(m, dateTime(year, monthNumber(m.captured(2)), m.captured(1).toInt(), timeFrom(m, 4)));
    }
    for (auto it = vietnamese.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int year = m.capturedStart(3) >= 0 ? m.captured(3).toInt() : thisYear;
        // Hours written with "giờ" are in groups 4 and 5, those with a separator in 6 and 7.
        // Missing minutes are an empty capture that converts to 0, so "lúc 9 giờ" is 9:00.
        std::optional<QTime> time;
        if (m.capturedStart(4) >= 0)
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt());
        else if (m.capturedStart(6) >= 0)
            time = QTime(m.captured(6).toInt(), m.captured(7).toInt());
        if (time && !time->isValid())
            continue;
        add(m, dateTime(year, m.captured(2).toInt(), m.captured(1).toInt(), time));
    }
    // The list was filled pattern by pattern, so it is not yet in text order.
    sortByStart(found);
    return found;
}

// A word naming a document, just before its number.
const QRegularExpression& documentWord()
{
    // Anchored at the end, because it is matched against the text that precedes a number. The
    // look-behind stops the "no" of "casino" from counting as a word of its own.
    static const QRegularExpression pattern
        = compiled(QStringLiteral("(?<![\\p{L}])(?:invoice|inv|receipt|order|ref|no|nr|số|hóa đơn|hoá "
                                  "đơn|đơn hàng|biên lai)\\.?\\s*[:#]?\\s*$"),
            true);
    return pattern;
}

QList<Match> phones(const QString& text)
{
    static const QRegularExpression pattern
        = compiled(QStringLiteral("(?<![\\w+.,/\\-])(?:\\+\\d{1,3}[ .\\-]?)?(?:\\(\\d{1,4}\\)[ "
                                  ".\\-]?)?\\d{2,5}(?:[ .\\-]\\d{2,5}){0,4}(?![\\w.,/\\-]\\d|[\\w])"));
    // Whole numbers in groups of three, such as "12.500.000", also fit the phone pattern with its
    // eight digits and are recognised here.
    static const QRegularExpression numberLike = compiled(QStringLiteral("^\\d{1,3}([.,]\\d{3})+$"));
    QList<Match> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString candidate = m.captured().trimmed();
        int digits = 0;
        for (const QChar c : candidate)
            digits += c.isDigit() ? 1 : 0;
        // Amounts with thousands groups and short numbers are no telephone numbers.
        if (digits < 7 || digits > 15 || numberLike.match(candidate).hasMatch())
            continue;
        // A number of two parts after the word that names a document ("INVOICE 2025-0611",
        // "Hóa đơn số 2025-0611", "No. 48-21397") is that document's number.
        if (candidate.count(u'-') == 1 && !candidate.contains(u' ') && !candidate.startsWith(u'+')
            && documentWord().match(text.left(m.capturedStart())).hasMatch())
            continue;
        // The pattern begins with a plus sign, a bracket or a digit, so trimming cannot move the
        // start.
        found.append({ m.capturedStart(), candidate.size(), std::nullopt, std::nullopt, candidate });
    }
    return found;
}

QList<Match> addresses(const QString& text)
{
    // Case matters here: the street's name and type must be capitalised, which keeps ordinary
    // phrases after a number out. The unit, town, state with ZIP code and British postcode are
    // each optional, so "221 Baker Street" is enough.
    static const QRegularExpression pattern
        = compiled(QStringLiteral("\\b\\d{1,6}\\s+(?:[A-Z][A-Za-z]*\\.?\\s+){1,4}"
                                  "(?:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Way|Court|"
                                  "Ct|Place|Pl|Square|Sq|Parkway|Pkwy|"
                                  "Highway|Hwy|Terrace|Close)\\b\\.?"
                                  "(?:,?\\s+(?:Apt|Suite|Unit|Floor)\\.?\\s*\\w+)?"
                                  "(?:,\\s*[A-Z][A-Za-z]+(?:\\s+[A-Z][A-Za-z]+){0,3})?"
                                  "(?:,?\\s+[A-Z]{2}(?:\\s+\\d{5}(?:-\\d{4})?)?\\b)?"
                                  "(?:,?\\s+[A-Z]{1,2}\\d[A-Z\\d]?\\s*\\d[A-Z]{2}\\b)?"));
    QList<Match> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.append({ m.capturedStart(), m.capturedLength(), std::nullopt, std::nullopt, std::nullopt });
    }
    return found;
}

} // namespace DataDetectors
