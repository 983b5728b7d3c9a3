/*
 * Bundles the compiled expressions as members of one object, which callers reach through shared()
 * as a const reference and so cannot alter.
 */
#pragma once

#include <QRegularExpression>

// The patterns information extraction reads text with, compiled once for the process.
struct InfoPatterns {
    QRegularExpression email;
    QRegularExpression numericDate;
    QRegularExpression time;
    QRegularExpression trailingAmount;
    QRegularExpression leadingAmount;
    QRegularExpression labelledCode;
    QRegularExpression dashedCode;
    QRegularExpression vnPhone;
    QRegularExpression hotline;
    QRegularExpression plausibleDate;
    QRegularExpression timeInDate;
    QRegularExpression currencyWord;
    QRegularExpression totalLabel;
    QRegularExpression thousandSuffix;

    static const InfoPatterns& shared();

private:
    // Private, so outside code cannot compile a second set.
    InfoPatterns();
};
