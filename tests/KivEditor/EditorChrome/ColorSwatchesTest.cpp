// The colour section's palette: custom colour and borders.
#include "KivEditor/EditorChrome/ColorSwatches.h"

#include <gtest/gtest.h>

// Checks which palette colours get a border and which colours count as custom. Both tests start
// from the shared palette and depend on its order: the first collects the bordered entries in
// sequence, the second takes the first entry as its red.
TEST(ColorSwatches, OnlyWhiteAndNightAreBordered)
{
    const QList<RGBA>& palette = ColorSwatches::palette();
    ASSERT_EQ(palette.size(), 7);
    QStringList bordered;
    for (const RGBA& c : palette) {
        EXPECT_EQ(c.a, 1);
        if (ColorSwatches::bordered(c))
            bordered << c.color().name(QColor::HexRgb).toUpper();
    }
    EXPECT_EQ(bordered, QStringList({ "#FFFFFF", "#0B1226" }));
}

TEST(ColorSwatches, CustomColourIsAnyColourOutsideThePalette)
{
    const RGBA red = ColorSwatches::palette().first();
    EXPECT_EQ(red.color().name().toUpper(), "#FF3B30");
    EXPECT_FALSE(ColorSwatches::customColor(red));
    // Another alpha is another colour.
    RGBA faded = red;
    faded.a = 0.5;
    ASSERT_TRUE(ColorSwatches::customColor(faded));
    // The custom colour comes back whole, with its alpha of 0.5.
    EXPECT_EQ(*ColorSwatches::customColor(faded), faded);
    EXPECT_TRUE(ColorSwatches::customColor(RGBA(0.1, 0.2, 0.3, 1)));
}
