/*
 * Builds the language list from a fixed table, pairing each code with a title and a fresh check
 * for installed data, and works out edits to the priority list. Nothing is cached or saved here:
 * toggled takes the stored list and hands back a changed copy.
 */
#include "KivShell/Settings/RecognitionLanguages.h"

#include "KivKit/Language/Lang.h"
#include "Platform/RecognitionData.h"

namespace RecognitionLanguages {

QList<Language> offered()
{
    struct Entry {
        const char* code;
        const char* en;
        const char* vi;
    };
    static constexpr Entry entries[] = {
        { "vi-VT", "Vietnamese", "Tiếng Việt" },
        { "en-US", "English", "Tiếng Anh" },
        { "fr-FR", "French", "Tiếng Pháp" },
        { "de-DE", "German", "Tiếng Đức" },
        { "es-ES", "Spanish", "Tiếng Tây Ban Nha" },
        { "pt-BR", "Portuguese", "Tiếng Bồ Đào Nha" },
        { "it-IT", "Italian", "Tiếng Ý" },
        { "zh-Hans", "Chinese (Simplified)", "Tiếng Trung (giản thể)" },
        { "zh-Hant", "Chinese (Traditional)", "Tiếng Trung (phồn thể)" },
        { "ja-JP", "Japanese", "Tiếng Nhật" },
        { "ko-KR", "Korean", "Tiếng Hàn" },
        { "ru-RU", "Russian", "Tiếng Nga" },
        { "th-TH", "Thai", "Tiếng Thái" },
    };
    QList<Language> result;
    for (const Entry& entry : entries) {
        const QString code = QString::fromLatin1(entry.code);
        result << Language { code, Lang::pick(QString::fromUtf8(entry.en), QString::fromUtf8(entry.vi)),
            RecognitionData::isInstalled(code) };
    }
    return result;
}

std::optional<QStringList> toggled(const QStringList& stored, const QString& code, bool on)
{
    QStringList list = stored;
    // Removing before appending keeps a code from appearing twice: ticking en-US in [en-US, vi-VT]
    // gives [vi-VT, en-US].
    list.removeAll(code);
    if (on) {
        list << code;
        return list;
    }
    // Unticking vi-VT in [vi-VT] ends here, so the caller has to handle a missing result.
    if (list.isEmpty())
        return std::nullopt;
    return list;
}

} // namespace RecognitionLanguages
