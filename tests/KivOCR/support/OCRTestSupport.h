#pragma once

#include "KivKit/Language/Lang.h"
#include "KivKit/Shot/RecognizedLine.h"

#include <QList>
#include <QString>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace OCRTestSupport {

// A recognised line with a box; words, when given, are boxes of their own.
RecognizedLine line(
    const QString& text, double x, double y, double w, double h, const QList<RecognizedLine>& words = {});

// Switches the interface language for one scope and back.
class LanguageScope {
public:
    explicit LanguageScope(AppLanguage language);
    ~LanguageScope();
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    AppLanguage previous;
};

} // namespace OCRTestSupport
