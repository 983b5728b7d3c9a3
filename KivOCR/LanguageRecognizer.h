#pragma once

#include <QString>

#include <optional>

// The dominant language of a text (CLD2, in the recognition module). Any thread.
namespace LanguageRecognizer {

// A BCP 47 code ("en", "vi", "ja", "zh-Hans", "zh-Hant"…), or none when the text names no language
// clearly enough.
std::optional<QString> dominantLanguage(const QString& text);

} // namespace LanguageRecognizer
