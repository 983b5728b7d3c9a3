/*
 * Checks that theme fonts resolve to the installed families with the right size and weight, and
 * that a family which cannot be used gives way to the fallback handed in. The first test needs the
 * real fonts on the machine and goes through the text styles and the direct font functions. The
 * second calls Theme::resolveFont with made-up conditions, so it can reach the fallback even where
 * the fonts are installed.
 */
#include "KivKit/UI/Theme.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

namespace {

TEST(ThemeFontGuiTest, TextStylesUseTheInstalledFamilies)
{
    // The build installs Inter and JetBrains Mono (Debian's fonts-inter, fonts-jetbrains-mono).
    ASSERT_TRUE(Theme::interfaceFamilyAvailable());
    // Stops here if a family is absent, since the rows below would then fail one after another for
    // that single reason.
    ASSERT_TRUE(Theme::monospacedFamilyAvailable());
    struct Row {
        Theme::TextStyle style;
        const char* family;
        int size;
        QFont::Weight weight;
    };
    const Row rows[] = {
        { Theme::TextStyle::display, "Inter", 28, QFont::ExtraBold },
        { Theme::TextStyle::title, "Inter", 20, QFont::Bold },
        { Theme::TextStyle::heading, "Inter", 14, QFont::DemiBold },
        { Theme::TextStyle::body, "Inter", 13, QFont::Normal },
        { Theme::TextStyle::bodyMedium, "Inter", 13, QFont::Medium },
        { Theme::TextStyle::bodySemibold, "Inter", 13, QFont::DemiBold },
        { Theme::TextStyle::caption, "Inter", 11, QFont::Normal },
        { Theme::TextStyle::captionSemibold, "Inter", 11, QFont::DemiBold },
        { Theme::TextStyle::mono, "JetBrains Mono", 12, QFont::Medium },
        { Theme::TextStyle::monoSmall, "JetBrains Mono", 11, QFont::Medium },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        SCOPED_TRACE(row.size);
        const QFont font = Theme::nsFont(row.style);
        // QFontInfo names the font Qt really matched; QFont::family() would only repeat the name
        // asked for, even if it were not installed.
        EXPECT_EQ(QFontInfo(font).family(), QLatin1String(row.family));
        EXPECT_EQ(font.pixelSize(), row.size);
        EXPECT_EQ(font.weight(), row.weight);
    }
    EXPECT_EQ(QFontInfo(Theme::nsUIFont(13, Theme::Weight::medium)).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(Theme::ui(12, Theme::Weight::bold)).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(Theme::mono(12, Theme::Weight::medium)).family(), QStringLiteral("JetBrains Mono"));
}

TEST(ThemeFontGuiTest, FamilyThatDoesNotResolveToItselfFallsBackToTheSystemFont)
{
    // Asked from the platform, because the default families differ between desktops.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    struct Row {
        const char* name;
        QString family;
        bool available;
        QFont fallback;
    };
    // Either condition alone must lead to the fallback: a name that matches no font although the
    // flag is true, or a false flag although the name is valid.
    const Row rows[] = {
        { "not installed", QStringLiteral("No Such Family Kiv"), true, system },
        { "not available", QStringLiteral("Inter"), false, system },
        { "monospaced, not available", QStringLiteral("JetBrains Mono"), false, fixed },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QFont font = Theme::resolveFont(row.family, row.available, 13, QFont::Medium, row.fallback);
        EXPECT_EQ(font.family(), row.fallback.family());
        // Only the family comes from the fallback; the size and weight asked for replace its own.
        EXPECT_EQ(font.pixelSize(), 13);
        EXPECT_EQ(font.weight(), QFont::Medium);
    }
}

} // namespace
