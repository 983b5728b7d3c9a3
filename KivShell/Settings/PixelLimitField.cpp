/*
 * Keeps a line edit in step with a number stored elsewhere, reached only through the two
 * functions. Typing is judged by typed() and Return by submitted(), both built on digits(); the
 * text is then set from what read() returns, not from what was entered.
 */
#include "KivShell/Settings/PixelLimitField.h"

#include <algorithm>
#include <limits>

PixelLimitField::PixelLimitField(
    std::function<qint64()> reader, std::function<void(qint64)> writer, QWidget* parent)
    : SettingsField(
        QStringLiteral("20 000"), QString(), Options { 90, true, 13, false, Qt::AlignRight }, parent)
    , read(std::move(reader))
    , write(std::move(writer))
{
    setText(grouped(read()));
    // textEdited() is not sent for setText(), so regrouping does not start another write.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto value = typed(text)) {
            write(*value);
            // Typing 250000 stores 200000; the text no longer matches and becomes "200 000".
            valueChanged();
        }
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        write(submitted(text(), read()));
        setText(grouped(read()));
    });
}

void PixelLimitField::valueChanged()
{
    const qint64 value = read();
    if (digits(text()) != value)
        setText(grouped(value));
}

QString PixelLimitField::grouped(qint64 value)
{
    const QString plain = QString::number(value < 0 ? -value : value);
    QString result;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // In 20000 the space goes before index 2, where 5 - 2 = 3 digits remain.
        if (i > 0 && (plain.size() - i) % 3 == 0)
            result += u' ';
        result += plain[i];
    }
    return value < 0 ? QStringLiteral("-") + result : result;
}

std::optional<qint64> PixelLimitField::digits(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        // Signs and spaces are dropped, so "-5 000" reads as 5000.
        if (c.isNumber())
            kept += c;
    }
    if (kept.isEmpty())
        return std::nullopt;
    qint64 number = 0;
    for (const QChar c : std::as_const(kept)) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, because signed overflow is undefined.
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    return number;
}

std::optional<qint64> PixelLimitField::typed(const QString& text)
{
    const auto number = digits(text);
    if (!number || *number < minimum)
        return std::nullopt;
    return std::min(*number, maximum);
}

qint64 PixelLimitField::submitted(const QString& text, qint64 stored)
{
    return std::clamp(digits(text).value_or(stored), minimum, maximum);
}
