/*
 * Builds recognised lines by hand with full confidence, and switches the shared interface language
 * for a scope: the old language is saved before the new one is set, and the destructor puts it
 * back.
 */
#include "tests/KivOCR/support/OCRTestSupport.h"

namespace OCRTestSupport {

RecognizedLine line(
    const QString& text, double x, double y, double w, double h, const QList<RecognizedLine>& words)
{
    RecognizedLine made;
    made.text = text;
    made.rect = QRectF(x, y, w, h);
    made.confidence = 1.0f;
    if (!words.isEmpty())
        made.words = words;
    return made;
}

LanguageScope::LanguageScope(AppLanguage language)
    : previous(Lang::shared().current())
{
    Lang::shared().setCurrent(language);
}

LanguageScope::~LanguageScope()
{
    Lang::shared().setCurrent(previous);
}

} // namespace OCRTestSupport
