#include "KivOCR/LanguageRecognizer.h"

#include "KivOCR/RecognitionLibrary.h"

namespace LanguageRecognizer {

std::optional<QString> dominantLanguage(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.trimmed().isEmpty())
        return std::nullopt;
    const VantleRecognitionModule* module = RecognitionLibrary::module();
    char code[16] = {};
    if (!module
        || !module->dominantLanguage(utf8.constData(), static_cast<int>(utf8.size()), code, sizeof code))
        return std::nullopt;
    const QString name = QString::fromLatin1(code);
    // The detector writes simplified Chinese as "zh"; the rest of the system names it by its script.
    if (name == QLatin1String("zh"))
        return QStringLiteral("zh-Hans");
    return name;
}

} // namespace LanguageRecognizer
