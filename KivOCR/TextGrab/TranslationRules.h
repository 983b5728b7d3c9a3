#pragma once

#include "KivKit/Settings/SettingsEnums.h"

#include <QString>
#include <QStringList>

#include <optional>

// The choice of a translation's target language and the language pair chip's steps. Pure apart
// from the language recogniser and the setting read by translationTarget(text); any thread.
namespace TranslationRules {

// The eight target languages, in the chip's order.
const QStringList& targets();
// The dominant language of the first 2000 characters; none when nothing is detected.
std::optional<QString> detectSourceLanguage(const QString& text);
// "zh-Hans" → "zh", "en-US" → "en".
QString languageBase(const QString& code);
// The target for a text whose language was detected as `detected`, with the setting `setting`.
QString translationTarget(const std::optional<QString>& detected, const QString& setting);
// The same for a text, with the setting "ocr.translateTarget".
QString translationTarget(const QString& text);
// The chip's source label: the detected language's base, or "auto".
QString sourceLabel(const std::optional<QString>& detected);
// The target after `current` among the targets whose base is not the source label.
QString nextTarget(const QString& current, const QString& sourceLabel);
// "en → vi".
QString pairTitle(const QString& sourceLabel, const QString& target);
// The tab a result opens on: the one used last, except a translation this system cannot make,
// which would only say "not available": the text then.
OCRResultMode openingMode(OCRResultMode last, bool canTranslate);

} // namespace TranslationRules
