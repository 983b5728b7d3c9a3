#pragma once

#include "KivOCR/InfoExtractor/InfoItem.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

// Pulls codes, dates, phone numbers, links, e-mail addresses, amounts (with a total) and postal
// addresses out of recognised text, ordered by kind. Pure apart from reading the interface
// language; callable from any thread.
namespace InfoExtractor {

QList<InfoItem> extract(const QString& text);

// The Vietnamese letter test: any letter that only Vietnamese writes.
const QRegularExpression& vietnameseLetter();

} // namespace InfoExtractor
