/*
 * Corrects misread Vietnamese diacritics by testing words against a table-driven model of the
 * syllable. fix first brings marks and look-alike letters into composed form, restores "đ" where
 * the context tells it, and then goes through each line word by word. repaired splits a word into
 * Letters, and if isValidSyllable rejects them, candidates supplies the one-step variants, which
 * pass the same test before written turns the single survivor back into text. The order counts:
 * the patterns and rhyme tables hold composed letters, so text that is still decomposed would not
 * match them. Text between words is copied unchanged.
 */
#include "KivOCR/VietnameseFix/VietnameseFix.h"

#include "KivOCR/OCRText.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <array>

namespace VietnameseFix {

namespace VietnameseFixLocal {

constexpr char32_t circumflex = 0x0302;
constexpr char32_t breve = 0x0306;
constexpr char32_t horn = 0x031B;
// The index is the tone number used throughout: 1 acute, 2 grave, 3 hook above, 4 tilde, 5 dot
// below, with 0 for none. The switch in readLetter must keep the same numbering.
constexpr std::array<char32_t, 6> toneMarks { 0, 0x0301, 0x0300, 0x0309, 0x0303, 0x0323 };

// What may follow an onset, without tone marks. Entries are composed on loading because
// isValidSyllable looks up the composed result of toneless; a spelling missing here makes each
// word that needs it invalid.
const QSet<QString>& rhymes()
{
    static const QSet<QString> set = [] {
        const QString text = QString::fromUtf8(
            "a ai ao au ay ac ach am an ang anh ap at ăc ăm ăn ăng ăp ăt âc âm ân âng âp ât âu ây\n"
            "e eo ec em en eng ep et ê êch êm ên ênh êp êt êu\n"
            "i ia ich im in inh ip it iu iêc iêm iên iêng iêp iêt iêu\n"
            "y ych ynh yt yêm yên yêt yêu\n"
            "o oa oac oach oai oam oan oang oanh oao oap oat oay oăc oăm oăn oăng oăt oe oen oeo oet oi oc "
            "om on "
            "ong op ot ooc oong\n"
            "ô ôc ôi ôm ôn ông ôp ôt ơ ơi ơm ơn ơp ơt\n"
            "u ua uân uâng uât uây uc ui um un ung up ut uê uêch uênh uơ uy uya uych uyên uyêt uynh uyt uyu "
            "uôc "
            "uôi uôm uôn uông uôt\n"
            "ư ưa ưc ưi ưm ưng ưt ưu ươc ươi ươm ươn ương ươp ươt ươu");
        QSet<QString> built;
        for (const QString& piece :
            text.split(QRegularExpression(QStringLiteral("[ \n]")), Qt::SkipEmptyParts))
            built.insert(piece.normalized(QString::NormalizationForm_C));
        return built;
    }();
    return set;
}

// The empty onset at the end admits syllables that begin with a vowel, such as "ăn".
const QStringList& onsets()
{
    static const QStringList list
        = QString::fromUtf8("ngh ng gh gi kh nh ph qu th tr ch b c d đ g h k l m n p r s t v x")
              .split(QLatin1Char(' '))
        + QStringList { QString() };
    return list;
}

// The marks a base letter can carry, with none among them, so that candidates can also take a
// wrong mark away. Tones are kept apart in Letter::tone, and "đ" is a base of its own rather than
// a marked "d".
QList<std::optional<char32_t>> allowedModifiers(char32_t base)
{
    switch (base) {
    case U'a':
        return { std::nullopt, circumflex, breve };
    case U'e':
        return { std::nullopt, circumflex };
    case U'o':
        return { std::nullopt, circumflex, horn };
    case U'u':
        return { std::nullopt, horn };
    default:
        return { std::nullopt };
    }
}

bool isVowel(char32_t base)
{
    return base == U'a' || base == U'e' || base == U'i' || base == U'o' || base == U'u' || base == U'y';
}

QString fromScalar(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

QString toneless(const std::vector<Letter>& letters)
{
    QString form;
    for (const Letter& letter : letters) {
        form += fromScalar(letter.base);
        if (letter.mod)
            form += fromScalar(*letter.mod);
    }
    return form.normalized(QString::NormalizationForm_C);
}

// The first tone found stands for the word, which is exact for a valid syllable because
// isValidSyllable admits at most one.
int syllableTone(const std::vector<Letter>& letters)
{
    for (const Letter& letter : letters) {
        if (letter.tone != 0)
            return letter.tone;
    }
    return 0;
}

// Rebuilds letter by letter, so each keeps its own case: the mark and tone are composed with the
// lower-case base first, and the result is then raised if the letter was upper case.
QString written(const std::vector<Letter>& letters)
{
    QString word;
    for (const Letter& letter : letters) {
        QString piece = fromScalar(letter.base);
        if (letter.mod)
            piece += fromScalar(*letter.mod);
        if (letter.tone > 0 && letter.tone <= 5)
            piece += fromScalar(toneMarks[letter.tone]);
        piece = piece.normalized(QString::NormalizationForm_C);
        word += letter.upper ? piece.toUpper() : piece;
    }
    return word;
}

struct Replacement {
    const char16_t* from;
    const char16_t* to;
};
// Applied after composition. When a tone mark precedes the circumflex, composition binds the tone
// and leaves the circumflex loose, hence pairs such as "ò" plus U+0302 for "ồ". The letter d with
// a stroke overlay has no composed form in Unicode and needs its own entry.
constexpr std::array<Replacement, 14> lookAlikes { {
    { u"\u00F0", u"\u0111" },
    { u"\u00D0", u"\u0110" },
    { u"\u01CE", u"\u0103" },
    { u"\u01CD", u"\u0102" },
    { u"o\u0300\u0302", u"\u1ED3" },
    { u"o\u0301\u0302", u"\u1ED1" },
    { u"e\u0300\u0302", u"\u1EC1" },
    { u"e\u0301\u0302", u"\u1EBF" },
    { u"\u00F2\u0302", u"\u1ED3" },
    { u"\u00F3\u0302", u"\u1ED1" },
    { u"\u00E8\u0302", u"\u1EC1" },
    { u"\u00E9\u0302", u"\u1EBF" },
    { u"d\u0335", u"\u0111" },
    { u"D\u0335", u"\u0110" },
} };

std::vector<Letter> readWord(const QString& word)
{
    std::vector<Letter> letters;
    for (const char32_t c : word.toUcs4())
        letters.push_back(readLetter(c));
    return letters;
}

// Lists the words one step away from this one: a changed modifier, "d" exchanged for "đ", or a
// tone set, changed, removed or moved. Invalid and repeated results are expected; repaired filters
// them.
std::vector<std::vector<Letter>> candidates(const std::vector<Letter>& word)
{
    std::vector<std::vector<Letter>> out;
    bool anyTone = false;
    for (const Letter& letter : word)
        anyTone = anyTone || letter.tone != 0;
    for (size_t i = 0; i < word.size(); ++i) {
        const Letter& letter = word[i];
        if (letter.other)
            continue;
        // Replacing an unknown mark is already the one permitted step, so nothing else is tried at
        // this letter. For "ä" the variants are "a", "â" and "ă". A second foreign letter stays in
        // the word and keeps it invalid.
        if (letter.foreign) {
            for (const std::optional<char32_t>& modifier : allowedModifiers(letter.base)) {
                std::vector<Letter> candidate = word;
                candidate[i].foreign = false;
                candidate[i].mod = modifier;
                out.push_back(std::move(candidate));
            }
            continue;
        }
        for (const std::optional<char32_t>& modifier : allowedModifiers(letter.base)) {
            if (modifier == letter.mod)
                continue;
            std::vector<Letter> candidate = word;
            candidate[i].mod = modifier;
            out.push_back(std::move(candidate));
        }
        if (letter.base == U'd' || letter.base == U'đ') {
            std::vector<Letter> candidate = word;
            candidate[i].base = letter.base == U'd' ? U'đ' : U'd';
            candidate[i].mod.reset();
            out.push_back(std::move(candidate));
        }
        // A tone is added only if the whole word has none, since a second one would make it
        // invalid. Each vowel yields the same five words here, and the map in repaired merges
        // them.
        if (letter.tone == 0) {
            if (!anyTone && isVowel(letter.base)) {
                for (int tone = 1; tone <= 5; ++tone)
                    out.push_back(placeTone(word, tone));
            }
            continue;
        }
        const int u = letter.tone;
        std::vector<Letter> removed = word;
        removed[i].tone = 0;
        out.push_back(std::move(removed));
        for (int j = 1; j <= 5; ++j) {
            if (j == u)
                continue;
            // A vowel keeps its position and only the tone changes. A tone read onto a consonant,
            // as in "ñ", can never be valid there, so placeTone moves it to the proper vowel.
            if (isVowel(letter.base)) {
                std::vector<Letter> candidate = word;
                candidate[i].tone = j;
                out.push_back(std::move(candidate));
            } else {
                out.push_back(placeTone(word, j));
            }
        }
        // The tone itself may have been right and only its place wrong, so the same tone is also
        // tried on the vowel; the loop above skipped it.
        if (!isVowel(letter.base))
            out.push_back(placeTone(word, u));
    }
    return out;
}

// The recogniser reads the stroke of "đ" away where no Vietnamese word around it tells the
// letter: alone after an amount ("150.000 d"), and in "đơn", which without its marks spells an
// ordinary syllable ("Don giá", "Hóa don"). Both are put back where the context leaves no doubt.
QString withDong(QString text)
{
    // Takes a grouped amount with or without a space ("150.000d", "150.000 d") but a plain digit
    // only with one ("5 d"). The lookahead leaves "3 days" alone.
    static const QRegularExpression amount(QStringLiteral("(\\d(?:[.,]\\d{3})+ ?|\\d )d(?![\\p{L}\\p{N}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    // "don" is a valid syllable that repaired would leave as it is, so the words listed after it
    // must decide. They sit in a lookahead and are not replaced.
    static const QRegularExpression orderWord(
        QStringLiteral("(?<![\\p{L}\\p{N}])([Dd])on(?= (?:giá|hàng|vị|thuốc|từ)(?![\\p{L}]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression invoiceWord(
        QStringLiteral("(?<![\\p{L}\\p{N}])([Hh](?:óa|oá) )don(?![\\p{L}\\p{N}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    text.replace(amount, QStringLiteral("\\1\u0111"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = orderWord.match(text, from)).hasMatch()) {
        const bool upper = match.captured(1) == QLatin1String("D");
        // Old and new word both have three UTF-16 units, so the position stored next is right
        // after the replacement and the search cannot meet the same word again.
        text.replace(match.capturedStart(), 3,
            upper ? QStringLiteral("\u0110\u01A1n") : QStringLiteral("\u0111\u01A1n"));
        from = match.capturedStart() + 3;
    }
    text.replace(invoiceWord, QStringLiteral("\\1\u0111\u01A1n"));
    return text;
}

// Declared early because repairWord calls it ahead of its definition further down.
std::optional<QString> repaired(const QString& word, bool plainToo);

} // namespace VietnameseFixLocal

using namespace VietnameseFixLocal;

Letter readLetter(char32_t character)
{
    Letter letter;
    const QString original = fromScalar(character);
    const QString lower = original.toLower();
    letter.upper = original != lower;
    // Handled before decomposition: "đ" has no canonical decomposition, so it would come out above
    // 127 and be marked as other.
    if (lower == QString(QChar(0x0111))) {
        letter.base = U'đ';
        return letter;
    }
    // Decomposition separates the parts: "ế" becomes e, circumflex and acute, giving base e, the
    // circumflex as mod and tone 1. A mark outside the Vietnamese set makes the letter foreign.
    const QString decomposed = lower.normalized(QString::NormalizationForm_D);
    const QList<uint> scalars = decomposed.toUcs4();
    if (scalars.isEmpty())
        return letter;
    letter.base = scalars.first();
    letter.other = letter.base >= 128 || letter.base < U'a' || letter.base > U'z';
    for (qsizetype k = 1; k < scalars.size(); ++k) {
        const char32_t scalar = scalars.at(k);
        switch (scalar) {
        case 0x0301:
            letter.tone = 1;
            break;
        case 0x0300:
            letter.tone = 2;
            break;
        case 0x0309:
            letter.tone = 3;
            break;
        case 0x0303:
            letter.tone = 4;
            break;
        case 0x0323:
            letter.tone = 5;
            break;
        case circumflex:
        case breve:
        case horn:
            letter.mod = scalar;
            break;
        default:
            letter.foreign = true;
        }
    }
    return letter;
}

// Accepts a word that splits into a known onset and rhyme with a tone the ending allows. The
// position of the tone among the vowels is not checked, so both "hóa" and "hoá" pass and keep
// their spelling.
bool isValidSyllable(const std::vector<Letter>& letters)
{
    if (letters.empty())
        return false;
    int toned = 0;
    for (const Letter& letter : letters) {
        if (letter.foreign || letter.other)
            return false;
        if (letter.tone != 0) {
            ++toned;
            if (!isVowel(letter.base))
                return false;
        }
        if (letter.mod && !allowedModifiers(letter.base).contains(letter.mod))
            return false;
    }
    if (toned > 1)
        return false;
    const QString form = toneless(letters);
    const int tone = syllableTone(letters);
    // A failed split moves on to the next onset instead of rejecting the word: "gì" leaves an
    // empty rhyme after "gi" but passes as "g" plus "i".
    for (const QString& onset : onsets()) {
        if (!form.startsWith(onset))
            continue;
        const QString rhyme = form.mid(onset.size());
        if (!rhymes().contains(rhyme))
            continue;
        // The u already belongs to this onset, so a rhyme may not bring another: "quuy" is refused
        // although "uy" is a rhyme.
        if (onset == QLatin1String("qu") && rhyme.startsWith(QLatin1Char('u')))
            continue;
        // Syllables ending in c, ch, p or t take only the acute or the dot below: "mát" and "mạt"
        // are valid, "mat" and "màt" are not.
        const bool stopFinal = rhyme.endsWith(QLatin1Char('c')) || rhyme.endsWith(QLatin1String("ch"))
            || rhyme.endsWith(QLatin1Char('p')) || rhyme.endsWith(QLatin1Char('t'));
        if (stopFinal && tone != 1 && tone != 5)
            continue;
        return true;
    }
    return false;
}

// Clears all tones and sets one where spelling puts it. A word without a usable vowel comes back
// with no tone at all.
std::vector<Letter> placeTone(std::vector<Letter> letters, int tone)
{
    for (Letter& letter : letters)
        letter.tone = 0;
    size_t start = 0;
    const auto baseAt = [&](size_t i) { return i < letters.size() ? letters[i].base : char32_t(0); };
    // The u of "qu", and the i of "gi" before another vowel, belong to the onset and cannot carry
    // the tone: "gia" gives "giá". In "gi" alone the i is the only vowel and stays eligible, as in
    // "gì".
    if (baseAt(0) == U'q' && baseAt(1) == U'u')
        start = 2;
    else if (baseAt(0) == U'g' && baseAt(1) == U'i' && letters.size() >= 3 && isVowel(letters[2].base))
        start = 2;
    std::vector<size_t> vowels;
    for (size_t i = start; i < letters.size(); ++i) {
        if (isVowel(letters[i].base))
            vowels.push_back(i);
    }
    if (vowels.empty())
        return letters;
    // A vowel with a modifier takes precedence, and the search from the right picks the ơ of "ươ":
    // "đươc" with tone 5 gives "được".
    for (auto it = vowels.rbegin(); it != vowels.rend(); ++it) {
        if (letters[*it].mod) {
            letters[*it].tone = tone;
            return letters;
        }
    }
    const size_t last = vowels.back();
    // With a final consonant the last vowel takes the tone ("toán"); three open vowels put it on
    // the middle one ("ngoài"), and fewer on the first ("hóa").
    if (last + 1 < letters.size())
        letters[last].tone = tone;
    else if (vowels.size() == 3)
        letters[vowels[1]].tone = tone;
    else
        letters[vowels.front()].tone = tone;
    return letters;
}

// Judges a word without its line, so a purely ASCII word is left as it is; only fix can permit
// those.
std::optional<QString> repairWord(const QString& word)
{
    return VietnameseFixLocal::repaired(word, false);
}

namespace VietnameseFixLocal {

bool isAscii(QStringView word)
{
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 128; });
}

std::optional<QString> repaired(const QString& word, bool plainToo)
{
    // The longest onset has three letters and the longest rhyme four, so no longer word can become
    // a syllable by changing marks.
    if (OCRText::characterCount(word) > 8)
        return std::nullopt;
    if (isAscii(word) && !plainToo)
        return std::nullopt;
    const std::vector<Letter> letters = readWord(word);
    if (isValidSyllable(letters))
        return std::nullopt;
    // Keyed by toneless spelling and tone, so variants that differ only in where the tone sits
    // count as one, and the last inserted is kept.
    QMap<QString, std::vector<Letter>> filed;
    for (const std::vector<Letter>& candidate : candidates(letters)) {
        if (isValidSyllable(candidate))
            filed.insert(
                toneless(candidate) + QLatin1Char('|') + QString::number(syllableTone(candidate)), candidate);
    }
    // "đưọc" has the single valid neighbour "được" and is repaired. "mat" could be "mát" or "mạt",
    // so it stays, as does a word with no valid neighbour.
    if (filed.size() != 1)
        return std::nullopt;
    return written(filed.first());
}

} // namespace VietnameseFixLocal

QString fix(const QString& text)
{
    static const QRegularExpression detached(
        QStringLiteral("(\\p{L})\\s+(\\p{M}+)"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression wordPattern(
        QStringLiteral("\\p{L}+"), QRegularExpression::UseUnicodePropertiesOption);
    // Decomposed first so that a mark cut off by blanks stands as a character of its own; the
    // pattern then draws it back to its letter, and composing again merges the two.
    QString s = text.normalized(QString::NormalizationForm_D);
    s.replace(detached, QStringLiteral("\\1\\2"));
    s = s.normalized(QString::NormalizationForm_C);
    for (const Replacement& replacement : lookAlikes)
        s.replace(QString::fromUtf16(replacement.from), QString::fromUtf16(replacement.to));
    s = withDong(s);

    QStringList lines;
    for (const QString& line : s.split(u'\n')) {
        QList<QRegularExpressionMatch> words;
        QRegularExpressionMatchIterator it = wordPattern.globalMatch(line);
        qsizetype marked = 0;
        while (it.hasNext()) {
            words.append(it.next());
            // Any non-ASCII letter counts as a mark here. The share is taken for each line
            // separately, so an English line does not affect a Vietnamese one beside it.
            marked += isAscii(words.last().capturedView()) ? 0 : 1;
        }
        // A word read without any mark is taken for Vietnamese only among Vietnamese words: in a line
        // where most words carry marks, "luu" is "lưu"; elsewhere it may be English or a name.
        const bool plainToo = words.size() >= 3 && 2 * marked >= words.size();
        QString out;
        out.reserve(line.size());
        qsizetype copied = 0;
        for (const QRegularExpressionMatch& match : words) {
            // Offsets refer to the unchanged line while the result grows separately, so a repair
            // of another length cannot shift later words. Blanks, digits and punctuation pass
            // through as they are.
            out += QStringView(line).mid(copied, match.capturedStart() - copied);
            const QString word = match.captured();
            out += repaired(word, plainToo).value_or(word);
            copied = match.capturedEnd();
        }
        out += QStringView(line).mid(copied);
        lines << out;
    }
    return lines.join(u'\n');
}

bool isVietnamese(const QStringList& languages)
{
    for (const QString& code : languages) {
        // Compares only the first two letters in lower case, so "vi", "vi-VN" and "VIE" all count.
        if (code.toLower().startsWith(QLatin1String("vi")))
            return true;
    }
    return false;
}

} // namespace VietnameseFix
