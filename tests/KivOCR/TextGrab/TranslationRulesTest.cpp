/*
 * Checks the rules that choose a translation's source, target and opening view. Languages are
 * compared by their base, the part of the code before the hyphen, so script variants count as one
 * language. A detected language may be absent, and that case has to pass through target choice and
 * labelling without blocking either. The functions are called statically with plain values, so the
 * tests need no setup and no order.
 */
#include "KivOCR/TextGrab/TranslationRules.h"

#include <gtest/gtest.h>

TEST(TranslationRulesTest, TargetAvoidsTheTextsOwnLanguage)
{
    struct Row {
        const char* name;
        std::optional<QString> detected;
        QString setting;
        QString target;
    };
    // The setting is used unless its base equals that of the detected text. Then the target falls
    // back to English, or to Vietnamese when English is itself the language to avoid. zh-Hant
    // against zh-Hans therefore gives en, although the full codes differ.
    const Row rows[] = {
        { "Vietnamese text, setting vi: English", QStringLiteral("vi"), QStringLiteral("vi"),
            QStringLiteral("en") },
        { "English text, setting en: Vietnamese", QStringLiteral("en"), QStringLiteral("en"),
            QStringLiteral("vi") },
        { "French text, setting vi: the setting", QStringLiteral("fr"), QStringLiteral("vi"),
            QStringLiteral("vi") },
        { "nothing detected: the setting", std::nullopt, QStringLiteral("ja"), QStringLiteral("ja") },
        { "traditional and simplified Chinese share a base", QStringLiteral("zh-Hant"),
            QStringLiteral("zh-Hans"), QStringLiteral("en") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TranslationRules::translationTarget(row.detected, row.setting), row.target);
    }
}

TEST(TranslationRulesTest, ChipStepsThroughTheTargetsWithoutTheSource)
{
    // The targets form a ring in which es is last and en first, followed by vi and zh-Hans. The
    // source is stepped over, so es with source en lands on vi. The source "auto" matches no
    // target and removes none, so the same step from es then gives en.
    EXPECT_EQ(
        TranslationRules::nextTarget(QStringLiteral("vi"), QStringLiteral("en")), QStringLiteral("zh-Hans"));
    EXPECT_EQ(TranslationRules::nextTarget(QStringLiteral("es"), QStringLiteral("en")), QStringLiteral("vi"))
        << "wraps past the source";
    EXPECT_EQ(TranslationRules::nextTarget(QStringLiteral("pt"), QStringLiteral("en")), QStringLiteral("vi"))
        << "a stored stray goes first";
    EXPECT_EQ(
        TranslationRules::nextTarget(QStringLiteral("es"), QStringLiteral("auto")), QStringLiteral("en"));
    // The source is the bare base zh here, yet it still rules out the zh-Hans target, so the step
    // from ja goes to ko.
    EXPECT_EQ(TranslationRules::nextTarget(QStringLiteral("ja"), QStringLiteral("zh")), QStringLiteral("ko"));
    EXPECT_EQ(
        TranslationRules::pairTitle(TranslationRules::sourceLabel(std::nullopt), QStringLiteral("zh-Hans")),
        QStringLiteral("auto → zh"));
    // The base is lower-cased, and empty parts around hyphens are skipped: "-vi-" gives vi rather
    // than an empty string.
    EXPECT_EQ(TranslationRules::languageBase(QStringLiteral("EN-us")), QStringLiteral("en"));
    EXPECT_EQ(TranslationRules::languageBase(QStringLiteral("-vi-")), QStringLiteral("vi"));
}

TEST(TranslationRulesTest, DetectsTheLanguageOfRealText)
{
    EXPECT_EQ(TranslationRules::detectSourceLanguage(QStringLiteral(
                  "The quick brown fox jumps over the lazy dog while the children watch from the window.")),
        QStringLiteral("en"));
    EXPECT_EQ(TranslationRules::detectSourceLanguage(QStringLiteral(
                  "Hôm nay trời đẹp, chúng tôi đi dạo trong công viên và ăn kem cùng các bạn nhỏ.")),
        QStringLiteral("vi"));
    // Text made only of white space gives no language at all, not a default one.
    EXPECT_EQ(TranslationRules::detectSourceLanguage(QStringLiteral("  \n ")), std::nullopt);
}

// A result reopens where the user left it, unless that is a translation this system cannot make.
TEST(TranslationRulesTest, AResultNeverOpensOnATranslationThatCannotBeMade)
{
    struct Row {
        const char* name;
        OCRResultMode last;
        bool canTranslate;
        OCRResultMode opens;
    };
    // Only the pair of translate and false changes the mode, falling back to text. The table and
    // info rows pass false as well, to show that the flag does not affect other modes.
    const Row rows[] = {
        { "translation unavailable", OCRResultMode::translate, false, OCRResultMode::text },
        { "translation available", OCRResultMode::translate, true, OCRResultMode::translate },
        { "table kept", OCRResultMode::table, false, OCRResultMode::table },
        { "info kept", OCRResultMode::info, false, OCRResultMode::info },
        { "text kept", OCRResultMode::text, true, OCRResultMode::text },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TranslationRules::openingMode(row.last, row.canTranslate), row.opens);
    }
}
