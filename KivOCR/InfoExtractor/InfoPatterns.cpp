/*
 * Builds the regular expressions for amounts, dates, codes, phone numbers and e-mail addresses in
 * Vietnamese and English text. The constructor compiles them all through one helper, and shared()
 * keeps the single instance. Many carry lookarounds at their ends, which refuse a match cut out of
 * a longer number or word.
 */
#include "KivOCR/InfoExtractor/InfoPatterns.h"

namespace InfoPatternsLocal {

QRegularExpression compiled(const QString& pattern, bool caseless = false)
{
    // Makes \w, \b and \d follow Unicode; without it an accented Vietnamese letter is no word
    // character, and \b would fall inside a word.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseless)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

} // namespace InfoPatternsLocal

using InfoPatternsLocal::compiled;

InfoPatterns::InfoPatterns()
{
    email = compiled(QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}"));
    numericDate = compiled(QStringLiteral(
        "(?<![\\d/.\\-])(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{4}|\\d{2})(?![\\d/\\-]|\\.\\d)"));
    // "14:30", "19h30", "8g15" and the Vietnamese "14 giờ 30".
    time = compiled(
        QStringLiteral("(?<![\\d:])([01]?\\d|2[0-3])\\s?(?:[:hg]|giờ|Giờ)\\s?([0-5]\\d)(?![\\d])"));
    // One separator throughout the groups: in "2 500.000 đồng" (a quantity, then an amount) the
    // space is no thousands separator.
    trailingAmount = compiled(QStringLiteral(
        "(?<![\\d.,])(?:\\d{1,3}([.,\\x{00A0} ])\\d{3}(?:\\1\\d{3})*|\\d+)(?:[.,]\\d{1,2})?\\s?(?:₫|"
        "đồng|Đồng|đ|VNĐ|VND|vnđ|vnd|USD|EUR|k|K)(?![\\p{L}\\d])"));
    leadingAmount
        = compiled(QStringLiteral("[$€£¥]\\s?(?:\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.\\d{1,2})?(?![\\d])"));
    // Only the label ignores case: the code must be capitals, digits and hyphens, at least four
    // long, as AB12 in "Order #AB12".
    labelledCode
        = compiled(QStringLiteral("(?i:mã(?:\\s+(?:đặt chỗ|đặt vé|đơn hàng|đơn|vé|booking|giao dịch|xác "
                                  "nhận|vận đơn|OTP))?|order|booking|"
                                  "reference|ref|PNR|tracking|invoice|đơn hàng|hoá đơn|hóa "
                                  "đơn)\\s*(?:#|:|số|no\\.?|là)?\\s*#?([A-Z0-9][A-Z0-9\\-]{3,})"));
    // The two lookaheads demand a digit and a capital, so AB-12 matches while 12-34 and AB-CD do
    // not.
    dashedCode
        = compiled(QStringLiteral("(?<![\\w\\-.@])#?(?=[A-Z0-9\\-]*\\d)(?=[A-Z0-9\\-]*[A-Z])[A-Z0-9]{2,}(?:-["
                                  "A-Z0-9]{2,})+(?![\\w\\-])"));
    vnPhone = compiled(QStringLiteral("(?<![\\d+])(?:\\+84|0)[ .\\-]?[1-9](?:[ .\\-]?\\d){7,9}(?![\\d])"));
    hotline = compiled(QStringLiteral("(?<![\\d])(?:1900|1800)[ .]?\\d{2,4}(?:[ .]?\\d{2,4})?(?![\\d])"));
    plausibleDate = compiled(QStringLiteral("\\b(19|20)\\d{2}\\b|[A-Za-z]{3,}"));
    timeInDate
        = compiled(QStringLiteral("\\d{1,2}[:h.]\\d{2}|\\b\\d{1,2}\\s?(am|pm)\\b|\\b\\d{1,2}\\s?giờ"), true);
    // The spelled-out currency, taken off before the number is read.
    currencyWord = compiled(QStringLiteral("đồng$"), true);
    // A line that states a total (not a subtotal); its amount is the sum the layout shows.
    totalLabel = compiled(QStringLiteral("(?<![\\p{L}\\-])(?:grand total|total|amount "
                                         "due|balance due|tổng cộng|tổng tiền|tổng|cần thanh "
                                         "toán|phải trả)(?!\\p{L})"),
        true);
    thousandSuffix = compiled(QStringLiteral("[kK]$"));
}

const InfoPatterns& InfoPatterns::shared()
{
    // Built on the first call; the language lets one thread build it while others wait.
    static const InfoPatterns patterns;
    return patterns;
}
