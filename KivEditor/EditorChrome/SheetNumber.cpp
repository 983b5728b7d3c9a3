#include "KivEditor/EditorChrome/SheetNumber.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace SheetNumber {

QString filter(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept.append(c);
    }
    return kept;
}

std::optional<double> read(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    int dots = 0, digits = 0;
    for (const char c : bytes) {
        if (c == '.')
            ++dots;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return std::nullopt;
    }
    if (digits == 0 || dots > 1)
        return std::nullopt;
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, error] = std::from_chars(bytes.constData(), end, value, std::chars_format::fixed);
    // A value past what a whole number can hold is no number either, so no conversion of it
    // can overflow later.
    if (error != std::errc() || ptr != end || !std::isfinite(value) || !whole(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> whole(double value)
{
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    if (rounded >= limit || rounded < -limit)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

QString wholeText(double value)
{
    const std::optional<std::int64_t> n = whole(value);
    return n ? QString::number(*n) : QString();
}

} // namespace SheetNumber
