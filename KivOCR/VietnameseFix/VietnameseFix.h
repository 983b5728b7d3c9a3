#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Repairs Vietnamese diacritics that recognition gets slightly wrong, with a model of the
// Vietnamese syllable: a word changes only when it is no valid syllable and exactly one valid
// form lies one edit away. Pure; callable from any thread.
namespace VietnameseFix {

QString fix(const QString& text);
// Whether one of the recognition language codes is Vietnamese ("vi…").
bool isVietnamese(const QStringList& languages);

// One character of a word, read into its parts.
struct Letter {
    char32_t base = 0;
    std::optional<char32_t> mod;
    int tone = 0;
    bool foreign = false;
    bool other = false;
    bool upper = false;
    bool operator==(const Letter&) const = default;
};

Letter readLetter(char32_t character);
bool isValidSyllable(const std::vector<Letter>& letters);
std::vector<Letter> placeTone(std::vector<Letter> letters, int tone);
// The repaired word, or none when it stays as it is.
std::optional<QString> repairWord(const QString& word);

} // namespace VietnameseFix
