#pragma once

#include "KivShell/Settings/SettingsField.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// The scrolling-capture limit: a digits-only field showing the pixel count grouped ("20 000").
// While typing, a number of at least 1 000 is stored at once (capped at 200 000) and anything else
// is left alone; Return stores the entry clamped into 1 000 … 200 000, or shows the stored value
// again when the entry is not a number.
class PixelLimitField : public SettingsField {
    Q_OBJECT
public:
    static constexpr qint64 minimum = 1000;
    static constexpr qint64 maximum = 200000;

    // `read` gives the stored value, `write` stores one.
    PixelLimitField(
        std::function<qint64()> read, std::function<void(qint64)> write, QWidget* parent = nullptr);

    // Shows the stored value, unless the text already reads as exactly that number.
    void valueChanged();

    // The rules, apart from the field.
    // "20 000": digits grouped by three with an ordinary space.
    static QString grouped(qint64 value);
    // The number the numeric characters of a text make; none when there are none, when one is not
    // an ASCII digit, or when the number does not fit 64 bits.
    static std::optional<qint64> digits(const QString& text);
    // What typing stores: the number capped at the maximum, when it is at least the minimum.
    static std::optional<qint64> typed(const QString& text);
    // What Return stores: the entry's number, else the stored value, clamped into the range.
    static qint64 submitted(const QString& text, qint64 stored);

private:
    std::function<qint64()> read;
    std::function<void(qint64)> write;
};
