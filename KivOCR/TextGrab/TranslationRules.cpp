/*
 * Picks the target language of a translation and steps through the possible targets. Languages are
 * compared by their base code, so "zh-Hans" and "zh" count as the same language. The text overload
 * of translationTarget detects the language, reads the setting and hands both to the other
 * overload.
 */
#include "KivOCR/TextGrab/TranslationRules.h"

#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/LanguageRecognizer.h"

namespace TranslationRules {

const QStringList& targets()
{
    static const QStringList list { QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("zh-Hans"),
        QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("fr"), QStringLiteral("de"),
        QStringLiteral("es") };
    return list;
}

std::optional<QString> detectSourceLanguage(const QString& text)
{
    return LanguageRecognizer::dominantLanguage(text.left(2000));
}

QString languageBase(const QString& code)
{
    // A code without pieces, such as "-", is returned itself instead of reading the first of an
    // empty list.
    const QStringList pieces = code.split(u'-', Qt::SkipEmptyParts);
    return (pieces.isEmpty() ? code : pieces.first()).toLower();
}

QString translationTarget(const std::optional<QString>& detected, const QString& setting)
{
    if (!detected)
        return setting;
    const QString base = languageBase(*detected);
    // A text is not translated into its own language: setting "vi" with detected "vi" gives "en",
    // and setting "en" with detected "en-US" gives "vi".
    if (base == languageBase(setting))
        return base == QLatin1String("en") ? QStringLiteral("vi") : QStringLiteral("en");
    return setting;
}

QString translationTarget(const QString& text)
{
    return translationTarget(detectSourceLanguage(text), AppSettings::shared().translateTarget());
}

QString sourceLabel(const std::optional<QString>& detected)
{
    return detected ? languageBase(*detected) : QStringLiteral("auto");
}

QString nextTarget(const QString& current, const QString& label)
{
    // The eight bases differ, so a label removes at most one target and the list is never empty;
    // "auto" removes none. With label "en" seven remain, and after "es" at index 6 comes (6 + 1) %
    // 7 = 0, "vi".
    QStringList candidates;
    for (const QString& code : targets())
        if (languageBase(code) != label)
            candidates.append(code);
    const qsizetype index = candidates.indexOf(current);
    if (index < 0)
        return candidates.first();
    return candidates[(index + 1) % candidates.size()];
}

QString pairTitle(const QString& label, const QString& target)
{
    return label + QStringLiteral(" → ") + languageBase(target);
}

OCRResultMode openingMode(OCRResultMode last, bool canTranslate)
{
    return last == OCRResultMode::translate && !canTranslate ? OCRResultMode::text : last;
}

} // namespace TranslationRules
