/*
 * Checks how a free-form name becomes a SettingsTab and how a tab's title follows the current
 * language. The parse table compares optionals, so finding no tab is an expected result like any
 * other. The title test switches the shared Lang and reads the titles straight afterwards.
 */
#include "KivShell/Settings/SettingsTab.h"
#include "KivKit/Language/Lang.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsTabParse, RawValuesAndAliasesAfterLowerCasing)
{
    struct Case {
        std::optional<QString> name;
        std::optional<SettingsTab> expected;
    };
    // Case is ignored, but spaces are not trimmed and an alias has to match as a whole: "Hotkeys"
    // gives keys, while " keys" and "shortcut" give nothing.
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { QStringLiteral(""), std::nullopt },
        { QStringLiteral("general"), SettingsTab::general },
        { QStringLiteral("keys"), SettingsTab::keys },
        { QStringLiteral("SHORTCUTS"), SettingsTab::keys },
        { QStringLiteral("Hotkeys"), SettingsTab::keys },
        { QStringLiteral("saving"), SettingsTab::save },
        { QStringLiteral("export"), SettingsTab::save },
        { QStringLiteral("kiv"), SettingsTab::save },
        { QStringLiteral("watermark"), SettingsTab::save },
        { QStringLiteral("auto"), SettingsTab::automation },
        { QStringLiteral("automation"), SettingsTab::automation },
        { QStringLiteral("s3"), SettingsTab::upload },
        { QStringLiteral("uploads"), SettingsTab::upload },
        { QStringLiteral("capture"), SettingsTab::general },
        { QStringLiteral("ocr"), SettingsTab::general },
        { QStringLiteral("text"), SettingsTab::general },
        { QStringLiteral("version"), SettingsTab::about },
        { QStringLiteral("Info"), SettingsTab::about },
        { QStringLiteral(" keys"), std::nullopt },
        { QStringLiteral("keys "), std::nullopt },
        { QStringLiteral("settings"), std::nullopt },
        { QStringLiteral("shortcut"), std::nullopt },
    };
    for (const Case& c : cases) {
        // The label keeps a missing name apart from the empty string in a failure report.
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(SettingsTabs::parse(c.name), c.expected);
    }
}

TEST(SettingsTabParse, TitlesFollowTheLanguage)
{
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(SettingsTabs::title(SettingsTab::automation), QStringLiteral("Tự động hoá"));
    EXPECT_EQ(SettingsTabs::title(SettingsTab::upload), QStringLiteral("Upload"));
    // Ending on English also leaves the shared Lang in that language for tests that run later in
    // this process.
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(SettingsTabs::title(SettingsTab::save), QStringLiteral("Saving"));
}

} // namespace
