/*
 * Finds sensitive strings in recognised text by running a fixed table of expressions over one line
 * at a time, then reports them with boxes or masks them. Both hits and redact reach matches, which
 * takes a line and the lines before it. A candidate is kept when any keyword gate it has is open,
 * it overlaps nothing accepted earlier and its check passes. Positions leave matches as
 * user-perceived characters and are turned back into UTF-16 offsets before text is cut.
 */
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"

#include "KivOCR/OCRText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace SensitiveScanner {

namespace SensitiveScannerLocal {

using Kind = SensitiveHit::Kind;

enum class Check {
    none,
    btc,
    iban,
    card,
    vnPhone,
    intlPhone,
    code,
    account,
    token,
};

struct Pattern {
    QRegularExpression expression;
    Kind kind;
    Check check;
    int group = 0;
};

QRegularExpression compiled(const QString& pattern)
{
    // Without Unicode properties "ã" would not count as a word character, and the \b after "mã" in
    // the keyword pattern would fail before a space.
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

// The documented prefixes of well-known services' secret keys and tokens.
QString apiKeyPattern()
{
    return QStringLiteral("(?<![A-Za-z0-9])(?:"
                          "sk-[A-Za-z0-9_\\-]{16,}"
                          "|sk_(?:live|test)_[A-Za-z0-9]{16,}"
                          "|pk_(?:live|test)_[A-Za-z0-9]{16,}"
                          "|gh[pousr]_[A-Za-z0-9]{30,}"
                          "|github_pat_[A-Za-z0-9_]{30,}"
                          "|xox[abprs]-[A-Za-z0-9\\-]{10,}"
                          "|AKIA[A-Z0-9]{16}"
                          "|AIza[A-Za-z0-9_\\-]{35}"
                          "|glpat-[A-Za-z0-9_\\-]{20})");
}

// Order is priority: matches goes down this list and drops whatever overlaps an earlier hit, so
// cards stand before bare account numbers and the loose token pattern comes last. It also names
// two entries by position, so inserting or moving one means changing the numbers there.
const std::array<Pattern, 15>& patterns()
{
    static const std::array<Pattern, 15> list { {
        { compiled(QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}")), Kind::email,
            Check::none },
        { compiled(QStringLiteral("eyJ[A-Za-z0-9_\\-]{8,}\\.[A-Za-z0-9_\\-]{8,}\\.[A-Za-z0-9_\\-]{8,}")),
            Kind::token, Check::none },
        { compiled(apiKeyPattern()), Kind::token, Check::none },
        { compiled(QStringLiteral("(?<![A-Za-z0-9])0x[a-fA-F0-9]{40}(?![A-Za-z0-9])")), Kind::crypto,
            Check::none },
        { compiled(QStringLiteral(
              "(?<![A-Za-z0-9])(?:bc1[ac-hj-np-z02-9]{25,60}|[13][a-km-zA-HJ-NP-Z1-9]{25,34})(?![A-"
              "Za-z0-9])")),
            Kind::crypto, Check::btc },
        { compiled(QStringLiteral(
              "(?<![A-Za-z0-9])[A-Z]{2}\\d{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,4})?(?![A-Za-z0-9])")),
            Kind::bankAccount, Check::iban },
        { compiled(QStringLiteral("(?<![\\d])(?:\\d[ \\-]?){12,18}\\d(?![\\d])")), Kind::card, Check::card },
        { compiled(QStringLiteral("(?<![\\d])0\\d{2}[ .]?\\d{3}[ .]?\\d{3}[ .]?\\d{3}(?![\\d])")),
            Kind::nationalID, Check::none },
        { compiled(QStringLiteral(
              "(?<![\\d+])(?:\\+84|84|0)[ .\\-]?(?:\\(0\\))?[1-9](?:[ .\\-]?\\d){7,9}(?![\\d])")),
            Kind::phone, Check::vnPhone },
        { compiled(QStringLiteral("(?<![\\d])(?:1900|1800)[ .]?\\d{2,4}(?:[ .]?\\d{2,4})?(?![\\d])")),
            Kind::phone, Check::none },
        { compiled(QStringLiteral("(?<![\\d\\w])\\+\\d{1,3}[ .\\-]?(?:\\(\\d{1,4}\\)[ .\\-]?)?\\d{2,4}(?:[ "
                                  ".\\-]?\\d{2,4}){1,4}(?![\\d])")),
            Kind::phone, Check::intlPhone },
        { compiled(QStringLiteral("(?<![\\d./\\-])(?<!\\d,)\\d{4,8}(?![\\d/\\-]|[.,]\\d)")), Kind::otp,
            Check::code },
        { compiled(QStringLiteral(
              "(?i)(?:mã|code|otp|pin)\\b[^\\d\\n]{0,24}?(?<![\\p{L}\\d\\-./])(?<!\\d,)(\\d{4,8})(?!["
              "\\p{L}\\d\\-/]|[.,]\\d)")),
            Kind::otp, Check::code, 1 },
        { compiled(QStringLiteral("(?<![\\d])\\d(?:[ .\\-]?\\d){7,18}(?![\\d])")), Kind::bankAccount,
            Check::account },
        { compiled(QStringLiteral("(?<![A-Za-z0-9_\\-])[A-Za-z0-9_\\-]{25,}(?![A-Za-z0-9_\\-])")),
            Kind::token, Check::token },
    } };
    return list;
}

// Entries must be spelled as keywordFold leaves text, in lower case and without marks, or they are
// never found: "mã xác nhận" is looked up as "ma xac nhan".
const QStringList& codeKeywords()
{
    static const QStringList list
        = QString::fromUtf8("otp|ma xac|ma xac thuc|ma xac nhan|ma bao mat|ma dang nhap|mat khau|"
                            "verification code|security code|passcode|one-time|2fa|code:|ma:|ma la|"
                            "your code|ma cua ban")
              .split(QLatin1Char('|'));
    return list;
}

const QStringList& accountKeywords()
{
    static const QStringList list
        = QString::fromUtf8("stk|so tk|so tai khoan|tai khoan|account no|account number|acct|ngan hang|"
                            "bank|tk:")
              .split(QLatin1Char('|'));
    return list;
}

// Compared with the start of the folded text after a number. "d" is listed only with a space or
// line break behind it, so that a word such as "dang" does not turn the number into an amount.
const QStringList& amountSuffixes()
{
    static const QStringList list { QStringLiteral("\u20AB"), QStringLiteral("d "), QStringLiteral("d\n"),
        QStringLiteral("vnd"), QStringLiteral("usd"), QStringLiteral("eur"), QStringLiteral("%"),
        QStringLiteral("px"), QStringLiteral("pt"), QStringLiteral("kg"), QStringLiteral("km"),
        QStringLiteral("dong") };
    return list;
}

// plainD is needed because "đ" has no decomposition in Unicode, so dropping marks alone would
// leave it as it is.
QString keywordFold(const QString& text)
{
    return OCRText::fold(OCRText::plainD(text));
}

bool containsAny(const QString& folded, const QStringList& keywords)
{
    for (const QString& keyword : keywords) {
        if (folded.contains(keyword))
            return true;
    }
    return false;
}

int letterCount(const QString& text)
{
    int count = 0;
    for (const QChar c : text)
        count += c.isLetter() ? 1 : 0;
    return count;
}

bool passes(Check check, const QString& line, const QRegularExpressionMatch& match, int group)
{
    const QString text = match.captured(group);
    switch (check) {
    case Check::none:
        return true;
    case Check::btc:
        return OCRText::characterCount(text) >= 26 && OCRText::digitCount(text) > 0;
    case Check::iban:
        return validIBAN(text);
    case Check::card: {
        // The expression lets spaces and hyphens stand between the digits, but luhn refuses both,
        // so only the digits are passed on.
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit())
                digits += c;
        }
        return digits.size() >= 13 && digits.size() <= 19 && luhn(digits);
    }
    case Check::vnPhone: {
        const int digits = OCRText::digitCount(text);
        // A leading 0 is the domestic form: 0 and nine more digits make 10. Otherwise the number
        // begins with 84, with or without a plus, and the same nine digits make 11.
        if (text.startsWith(QLatin1Char('0')))
            return digits == 10 || digits == 11;
        return digits >= 11 && digits <= 13;
    }
    case Check::intlPhone: {
        const int digits = OCRText::digitCount(text);
        return digits >= 8 && digits <= 15;
    }
    case Check::code:
        return !looksLikeAmountOrYear(line, static_cast<int>(match.capturedEnd(group)),
            static_cast<int>(match.capturedStart(group)), text);
    case Check::account: {
        const int digits = OCRText::digitCount(text);
        return digits >= 8 && digits <= 19;
    }
    // A row of 25 hyphens or a long hyphenated phrase fits the expression too; asking for letters
    // and digits keeps those out.
    case Check::token:
        return letterCount(text) >= 4 && OCRText::digitCount(text) >= 3;
    }
    return false;
}

} // namespace SensitiveScannerLocal

using namespace SensitiveScannerLocal;

bool validIBAN(const QString& text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    compact = compact.toUpper();
    if (compact.size() < 15 || compact.size() > 34)
        return false;
    const QString moved = compact.mid(4) + compact.left(4);
    int remainder = 0;
    for (const QChar c : moved) {
        int value = 0;
        if (c.unicode() >= '0' && c.unicode() <= '9')
            value = c.unicode() - '0';
        else if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            value = c.unicode() - 55;
        else
            return false;
        // The whole number would not fit an int, so the remainder is carried digit by digit and
        // stays below 97. A letter feeds in two digits: with remainder 5, "A" (10) gives 51, then
        // 510 % 97 = 25.
        for (const QChar digit : QString::number(value))
            remainder = (10 * remainder + (digit.unicode() - '0')) % 97;
    }
    return remainder == 1;
}

// Goes from the last digit to the first and doubles every second one. For "59", 9 is added as it
// is and 5 becomes 10, less 9 is 1; the sum of 10 passes. A row of zeros would also give a
// multiple of 10, so it is refused, as is an empty string.
bool luhn(const QString& digits)
{
    bool allZeros = true;
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int digit = digits.at(i).digitValue();
        if (digit < 0)
            return false;
        if (digit != 0)
            allZeros = false;
        if (doubled) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        doubled = !doubled;
    }
    return !allZeros && sum % 10 == 0;
}

// True means the number is a price, a measure or a year and no code, judged by its neighbours in
// the line. Mind the parameters: the end offset comes before the start.
bool looksLikeAmountOrYear(
    const QString& line, int numberEndUtf16, int numberStartUtf16, const QString& number)
{
    QString rest = line.mid(numberEndUtf16);
    qsizetype skip = 0;
    while (skip < rest.size() && (rest.at(skip) == QLatin1Char(' ') || rest.at(skip) == QLatin1Char('\t')))
        ++skip;
    rest = rest.mid(skip);
    const std::vector<int> bounds = OCRText::characterBoundaries(rest);
    const int take = bounds[std::min<size_t>(8, bounds.size() - 1)];
    const QString after = keywordFold(rest.left(take));
    // A "đ" that ends the line, as in "50000 đ", has nothing behind it for the "d " suffix to
    // match.
    if (after == QLatin1String("d"))
        return true;
    for (const QString& suffix : amountSuffixes()) {
        if (after.startsWith(suffix))
            return true;
    }
    if (!rest.isEmpty() && (rest.at(0) == QLatin1Char('k') || rest.at(0) == QLatin1Char('K'))
        && (rest.size() == 1 || !rest.at(1).isLetter()))
        return true;
    if (number.size() == 4) {
        bool ok = false;
        const int year = number.toInt(&ok);
        // A number in this range counts as a year only with a hint in the 16 characters before it:
        // "năm 2024" has "nam " directly in front once folded, while © may stand anywhere in that
        // stretch.
        if (ok && year >= 1950 && year <= 2099) {
            const QString before = line.left(numberStartUtf16);
            const std::vector<int> beforeBounds = OCRText::characterBoundaries(before);
            const size_t count = beforeBounds.size() - 1;
            const int from = beforeBounds[count > 16 ? count - 16 : 0];
            const QString folded = keywordFold(before.mid(from));
            if (folded.endsWith(QLatin1String("nam ")) || folded.endsWith(QLatin1String("year "))
                || folded.contains(QChar(0x00A9)))
                return true;
        }
    }
    return false;
}

QList<SensitiveMatch> matches(const QString& line, const QString& context)
{
    const QString folded = keywordFold(context + QLatin1Char(' ') + line);
    const bool codeGate = containsAny(folded, codeKeywords());
    const bool accountGate = containsAny(folded, accountKeywords());
    const std::vector<int> bounds = OCRText::characterBoundaries(line);
    // Gives the character index of a UTF-16 offset, or nothing when the offset falls inside a
    // grapheme cluster; such a match is dropped.
    const auto characterAt = [&](qsizetype utf16) -> std::optional<int> {
        const auto it = std::lower_bound(bounds.begin(), bounds.end(), static_cast<int>(utf16));
        if (it == bounds.end() || *it != utf16)
            return std::nullopt;
        return static_cast<int>(it - bounds.begin());
    };

    QList<SensitiveMatch> accepted;
    for (size_t index = 0; index < patterns().size(); ++index) {
        const Pattern& pattern = patterns()[index];
        // Positions 11 and 13 in patterns() are the bare code of 4 to 8 digits and the bare
        // account number of 8 to 19. Many ordinary numbers fit them, so a keyword must stand in
        // the line or its context. Position 12 needs no gate, as its expression holds the keyword.
        if (index == 11 && !codeGate)
            continue;
        if (index == 13 && !accountGate)
            continue;
        QRegularExpressionMatchIterator it = pattern.expression.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedStart(pattern.group) < 0)
                continue;
            const std::optional<int> start = characterAt(match.capturedStart(pattern.group));
            const std::optional<int> end = characterAt(match.capturedEnd(pattern.group));
            if (!start || !end || *end <= *start)
                continue;
            // Ranges are half-open, so [0, 4) and [4, 8) do not overlap. A match that fails its
            // check leaves its range free: digits refused by luhn can still become an account
            // number further down the table.
            const bool overlaps = std::any_of(accepted.begin(), accepted.end(),
                [&](const SensitiveMatch& other) { return *start < other.end && other.start < *end; });
            if (overlaps || !passes(pattern.check, line, match, pattern.group))
                continue;
            accepted.append({ pattern.kind, *start, *end });
        }
    }
    // Matches were accepted in table order; redactOnce needs them by position to replace from the
    // back.
    std::stable_sort(accepted.begin(), accepted.end(),
        [](const SensitiveMatch& a, const SensitiveMatch& b) { return a.start < b.start; });
    return accepted;
}

QList<SensitiveHit> hits(const QList<RecognizedLine>& lines)
{
    QList<SensitiveHit> found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringList before;
        for (qsizetype j = std::max<qsizetype>(0, i - 2); j < i; ++j)
            before << lines.at(j).text;
        const RecognizedLine& line = lines.at(i);
        // These must be the boundaries of the very text given to matches, as its results are
        // indices into them.
        const std::vector<int> bounds = OCRText::characterBoundaries(line.text);
        for (const SensitiveMatch& match : matches(line.text, before.join(QLatin1Char(' ')))) {
            found.append(
                { match.kind, line.text.mid(bounds[match.start], bounds[match.end] - bounds[match.start]),
                    coverOf(matchBox(line, bounds[match.start], bounds[match.end]), line.rect.height()) });
        }
    }
    return found;
}

namespace SensitiveScannerLocal {

QString redactOnce(const QString& text)
{
    const QStringList original = text.split(QLatin1Char('\n'));
    QStringList out;
    out.reserve(original.size());
    for (qsizetype i = 0; i < original.size(); ++i) {
        // Context comes from the unmasked lines, so masking one line cannot take a keyword away
        // from the next within a pass.
        QStringList before;
        for (qsizetype j = std::max<qsizetype>(0, i - 2); j < i; ++j)
            before << original.at(j);
        QString line = original.at(i);
        const QList<SensitiveMatch> found = matches(line, before.join(QLatin1Char(' ')));
        const std::vector<int> bounds = OCRText::characterBoundaries(line);
        // From last to first, because a mask can change the line's length and shift the offsets of
        // everything after it.
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            line.replace(bounds[it->start], bounds[it->end] - bounds[it->start],
                QStringLiteral("\u2022\u2022\u2022\u2022"));
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace SensitiveScannerLocal

QString redact(const QString& text)
{
    // What is left around a mask can form a new match ("1111 ••••0000…"): the text is masked
    // again until nothing more is found, so that a masked text read back stays as it was.
    QString current = text;
    // Ends early once a pass changes nothing; the limit of eight bounds the work whatever the
    // text.
    for (int pass = 0; pass < 8; ++pass) {
        QString next = SensitiveScannerLocal::redactOnce(current);
        if (next == current)
            break;
        current = std::move(next);
    }
    return current;
}

} // namespace SensitiveScanner
