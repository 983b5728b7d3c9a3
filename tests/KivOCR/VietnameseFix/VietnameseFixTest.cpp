/*
 * Checks the repair of Vietnamese words whose marks are wrong, detached or missing, and the
 * syllable rules behind it. Whole strings go through fix first, compared exactly so that spacing,
 * case and line breaks count too. Then single words are split into Letter values, given a tone or
 * judged for validity, without passing through fix. The tests share no state and can run in any
 * order.
 */
#include "KivOCR/VietnameseFix/VietnameseFix.h"

#include <gtest/gtest.h>

namespace {

TEST(VietnameseFix, RepairsOnlyWhenExactlyOneValidFormIsOneEditAway)
{
    struct Row {
        const char* name;
        QString input;
        QString output;
    };
    // Rows whose output equals their input guard against overcorrection: "đươc" could become
    // "đước" or "được", so neither is picked. Context counts by line: "luu" becomes "lưu" beside
    // marked words, but stays "luu" once a line break separates it from them.
    const Row rows[] = {
        { "diaeresis where the circumflex belongs", "Tiëng", "Tiêng" },
        { "two tones possible: unchanged", "đươc", "đươc" },
        { "Viết or Việt: unchanged", "Viêt", "Viêt" },
        { "stroke overlay", "d\u0335i", "đi" },
        { "valid upper-case word", "TIẾNG", "TIẾNG" },
        { "plain ASCII has no evidence", "Tieng", "Tieng" },
        { "detached acute rejoins", "a \u0301", "á" },
        { "eth anywhere", "\u00F0\u00D0", "đĐ" },
        { "a with caron", "\u01CEn", "ăn" },
        { "nine letters are never examined", "nghiênggg", "nghiênggg" },
        { "letter of another alphabet", "Tiëngж", "Tiëngж" },
        { "upper case kept letter by letter", "TIËNG", "TIÊNG" },
        { "spacing kept around repaired words", "  Tiëng  Việt,\nok", "  Tiêng  Việt,\nok" },
        { "empty", "", "" },
        { "a plain word among marked ones", "Đã xong phần sao luu dữ liệu", "Đã xong phần sao lưu dữ liệu" },
        { "a plain word in an English line", "Doctor Tran from Hue University",
            "Doctor Tran from Hue University" },
        { "a plain word on a line of its own", "Hue", "Hue" },
        { "valid plain syllables and loan words among marked ones", "Tài liệu PDF gửi qua email cho Lan",
            "Tài liệu PDF gửi qua email cho Lan" },
        { "the next line is a line of its own", "Đã xong phần sao\nluu", "Đã xong phần sao\nluu" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VietnameseFix::fix(row.input), row.output);
    }
}

TEST(VietnameseFix, SyllableModelFollowsOrthography)
{
    const auto letters = [](const QString& word) {
        std::vector<VietnameseFix::Letter> out;
        // Goes by code point, one Letter each, so a detached combining mark would become a Letter
        // of its own.
        for (const char32_t c : word.toUcs4())
            out.push_back(VietnameseFix::readLetter(c));
        return out;
    };
    const auto written = [](const std::vector<VietnameseFix::Letter>& word) {
        QString text;
        for (const VietnameseFix::Letter& l : word) {
            QString piece = QString::fromUcs4(&l.base, 1);
            if (l.mod)
                piece += QString::fromUcs4(&*l.mod, 1);
            // Indexed by tone: 1 acute, 2 grave, 3 hook above, 4 tilde, 5 dot below. Entry 0 means
            // no tone and is never appended.
            static const char16_t marks[] = { 0, 0x0301, 0x0300, 0x0309, 0x0303, 0x0323 };
            if (l.tone)
                piece += QChar(marks[l.tone]);
            // The modifier must precede the tone for composition to give one character: e,
            // circumflex, acute becomes "ế", while e, acute, circumflex would stay "é" plus a
            // loose mark and fail the comparison.
            text += piece.normalized(QString::NormalizationForm_C);
        }
        return text;
    };
    struct Placement {
        const char* word;
        int tone;
        const char* placed;
    };
    // The final consonant moves the mark: "hoa" takes it on the o, "toan" on the a. In "quyêt" and
    // "giương" it lands on the vowel that already has a modifier.
    const Placement placements[] = {
        { "hoa", 2, "hòa" },
        { "khoai", 1, "khoái" },
        { "toan", 1, "toán" },
        { "quyêt", 1, "quyết" },
        { "giương", 2, "giường" },
        { "gi", 2, "gì" },
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.word);
        EXPECT_EQ(written(VietnameseFix::placeTone(letters(QString::fromUtf8(p.word)), p.tone)),
            QString::fromUtf8(p.placed));
    }
    struct Validity {
        const char* word;
        bool valid;
    };
    // Near pairs isolate one rule each: "đươc" fails only for lacking a tone before the stop final
    // c, and "hóá" for carrying two.
    const Validity validity[] = {
        { "được", true },
        { "đươc", false },
        { "việt", true },
        { "viêt", false },
        { "việc", true },
        { "quả", true },
        // qu followed by a rhyme starting with u is no split.
        { "quu", false },
        { "gì", true },
        { "ňa", false },
        { "tiëng", false },
        { "ăm", true },
        { "ăo", false },
        { "hóá", false },
    };
    for (const Validity& v : validity) {
        SCOPED_TRACE(v.word);
        EXPECT_EQ(VietnameseFix::isValidSyllable(letters(QString::fromUtf8(v.word))), v.valid);
    }
    // Two tone marks: removing the dot below leaves a grave on a stop final, so only one form is valid.
    EXPECT_EQ(VietnameseFix::fix(QStringLiteral("hòạt")), QStringLiteral("hoạt"));
}

TEST(VietnameseFix, RecognisesVietnameseLanguageCodes)
{
    // One matching entry anywhere in the list is enough, with or without a region and in either
    // case.
    EXPECT_TRUE(VietnameseFix::isVietnamese({ "en-US", "vi-VT" }));
    EXPECT_TRUE(VietnameseFix::isVietnamese({ "VI" }));
    EXPECT_FALSE(VietnameseFix::isVietnamese({ "en-US" }));
    EXPECT_FALSE(VietnameseFix::isVietnamese({}));
}

} // namespace
