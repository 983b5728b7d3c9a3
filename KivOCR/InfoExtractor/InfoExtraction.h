#pragma once

#include "KivOCR/InfoExtractor/InfoItem.h"

#include <QList>
#include <QRegularExpressionMatch>
#include <QSet>
#include <QString>

#include <utility>

// The working state of one information extraction: the text, the ranges taken so far, the items
// found, and the amounts with where they stand, from which the total is made.
class InfoExtraction {
public:
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
        bool intersects(const Range& other) const
        {
            return std::min(start + length, other.start + other.length) - std::max(start, other.start) > 0;
        }
    };

    explicit InfoExtraction(const QString& text);

    // No recorded range shares a character with this one.
    bool isFree(const Range& range) const;
    // Takes the range, then keeps the item unless one of its kind with its value is there.
    void record(InfoItem item, const Range& range);
    // An item whose display and value are the text.
    static InfoItem item(InfoItem::Kind kind, const QString& text);
    static Range rangeOf(const QRegularExpressionMatch& match, int group = 0);

    // The money amounts of the text (trailing currency words and the thousands suffix first, then
    // leading currency signs), each with its value.
    void readAmounts();
    // The total of the amounts, in place of the money items, when there are two or more in one
    // currency: the amount of the last line that says it is a total, else the largest when it is
    // the sum of the others, else their sum. Only each row's own amount (its last one) takes
    // part; the unit prices before it never do.
    void addTotal();

    const QString& text;
    QList<std::pair<Range, InfoItem::Kind>> taken;
    QList<InfoItem> items;

private:
    QList<double> amounts;
    // Where each amount of `amounts` was found, in the same order.
    QList<Range> amountRanges;
    QSet<QString> currencies;
};
