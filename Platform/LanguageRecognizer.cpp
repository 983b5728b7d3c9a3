#include "Platform/LanguageRecognizer.h"

#include <cld2/public/compact_lang_det.h>

// Declared in CLD2's internal header, which pulls in more than this needs.
namespace CLD2 {
const char* LanguageCode(Language lang);
}

namespace LanguageRecognizer {

std::optional<QString> dominantLanguage(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.trimmed().isEmpty())
        return std::nullopt;
    bool reliable = false;
    CLD2::Language languages[3];
    int percents[3] = { 0, 0, 0 };
    double scores[3] = { 0, 0, 0 };
    int textBytes = 0;
    // Not trusted as valid UTF-8 by design: the checked entry stops at the first bad byte.
    int validPrefix = 0;
    const CLD2::Language language
        = CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.constData(), static_cast<int>(utf8.size()), true,
            nullptr, 0, languages, percents, scores, nullptr, &textBytes, &reliable, &validPrefix);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return std::nullopt;
    const char* code = CLD2::LanguageCode(language);
    if (!code || !*code || QLatin1String(code) == QLatin1String("un"))
        return std::nullopt;
    const QString name = QString::fromLatin1(code);
    // CLD2 writes simplified Chinese as "zh"; the rest of the system names it by its script.
    if (name == QLatin1String("zh"))
        return QStringLiteral("zh-Hans");
    return name;
}

} // namespace LanguageRecognizer
