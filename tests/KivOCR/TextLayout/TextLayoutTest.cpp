#include "KivOCR/TextLayout/TextLayout.h"

#include "tests/KivOCR/support/OCRTestSupport.h"

#include <gtest/gtest.h>

namespace {

using OCRTestSupport::line;

QStringList rowTexts(const TextLayout::Rows& rows)
{
    QStringList out;
    for (const TextLayout::Row& row : rows) {
        QStringList parts;
        for (const RecognizedLine& piece : row)
            parts << piece.text;
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

TEST(TextLayoutRows, GroupsLevelPiecesAndKeepsStackedOnesApart)
{
    struct Row {
        const char* name;
        QList<RecognizedLine> input;
        QStringList rows;
    };
    const Row cases[] = {
        { "blank lines are dropped", { line("  \t", 0, 0, 50, 10), line(" ", 0, 20, 50, 10) }, {} },
        { "side by side, right first in input", { line("B", 200, 0, 50, 20), line("A", 0, 2, 50, 20) },
            { "A|B" } },
        // Overlapping more than half of the narrower box: two stacked lines, not one row.
        { "horizontal overlap splits", { line("top", 0, 0, 100, 20), line("low", 30, 4, 100, 20) },
            { "top", "low" } },
        { "too little vertical overlap", { line("A", 0, 0, 50, 20), line("B", 100, 11, 50, 20) },
            { "A", "B" } },
        // Rows are searched at most three back: wide rows B, C and D refuse L (they overlap it
        // sideways), and A, level with L, is then the fourth-newest row and is never tried.
        { "look back three rows only",
            { line("A", 0, 0, 40, 100), line("B", 0, 45, 340, 12), line("C", 0, 46, 340, 12),
                line("D", 0, 47, 340, 12), line("L", 300, 8, 40, 100) },
            { "A", "L", "B", "C", "D" } },
        { "three back still joins",
            { line("A", 0, 0, 40, 100), line("B", 0, 45, 340, 12), line("C", 0, 46, 340, 12),
                line("L", 300, 8, 40, 100) },
            { "A|L", "B", "C" } },
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowTexts(TextLayout::lines(c.input)), c.rows);
    }
}

TEST(TextLayoutText, FlowingTextJoinsWrappedLinesOnly)
{
    struct Row {
        const char* name;
        QList<RecognizedLine> input;
        bool joinLines;
        QString text;
    };
    const Row cases[] = {
        { "empty", {}, true, "" },
        { "trimmed single line", { line("  Hello  ", 0, 0, 100, 20) }, true, "Hello" },
        { "wrapped sentence joined",
            { line("The quick brown fox jumps over", 0, 0, 300, 20), line("the lazy dog.", 0, 24, 130, 20) },
            true, "The quick brown fox jumps over the lazy dog." },
        { "joining off",
            { line("The quick brown fox jumps over", 0, 0, 300, 20), line("the lazy dog.", 0, 24, 130, 20) },
            false, "The quick brown fox jumps over\nthe lazy dog." },
        { "sentence end", { line("First sentence ends here.", 0, 0, 300, 20), line("next", 0, 24, 300, 20) },
            true, "First sentence ends here.\nnext" },
        { "closing bracket skipped", { line("It is (done.)", 0, 0, 300, 20), line("next", 0, 24, 300, 20) },
            true, "It is (done.)\nnext" },
        { "dash bullet", { line("A list of things", 0, 0, 300, 20), line("- item", 0, 24, 300, 20) }, true,
            "A list of things\n- item" },
        { "number bullet", { line("Steps", 0, 0, 300, 20), line("2) item", 0, 24, 300, 20) }, true,
            "Steps\n2) item" },
        { "letter bullet", { line("Choices", 0, 0, 300, 20), line("b. item", 0, 24, 300, 20) }, true,
            "Choices\nb. item" },
        { "short previous line ends paragraph",
            { line("Short", 0, 0, 100, 20), line("A much longer line that sets the width", 0, 24, 300, 20) },
            true, "Short\nA much longer line that sets the width" },
        { "two pieces never join",
            { line("Name", 0, 0, 100, 20), line("Value", 200, 0, 100, 20), line("more", 0, 24, 300, 20) },
            true, "Name Value\nmore" },
        { "dehyphenate before lower case", { line("co-", 0, 0, 300, 20), line("operate", 0, 24, 300, 20) },
            true, "cooperate" },
        { "hyphen kept before capital", { line("co-", 0, 0, 300, 20), line("Operate", 0, 24, 300, 20) }, true,
            "co- Operate" },
        // The join test looks at the previous row itself, never at the line merged so far.
        { "previous row not merged line",
            { line("alpha", 0, 0, 300, 20), line("beta.", 0, 24, 300, 20), line("gamma", 0, 48, 300, 20) },
            true, "alpha beta.\ngamma" },
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextLayout::text(c.input, c.joinLines, false), c.text);
    }
}

// Boxes as the recogniser reports them for pages drawn in Inter and DejaVu Sans at 16 to 18 px
// (one field or one wrapped line per screen line): only really broken lines join.
TEST(TextLayoutText, JoinsOnlyLinesThatAreReallyBroken)
{
    struct Row {
        const char* name;
        QList<RecognizedLine> input;
        QString text;
    };
    const Row cases[] = {
        // The address line reaches past 0.7 of the widest line, yet the next field is no
        // continuation: it starts in capitals, and the room left would have taken its first word.
        { "English form",
            { line("Name: Jonathan Miller", 25, 19.7, 167.7, 12.7),
                line("Phone: 555-0147", 25, 50, 128.3, 12.3),
                line("Email: jonathan.miller@example.com", 25, 80.7, 272.3, 15.7),
                line("Address: 42 Harbour Street", 24.4, 112, 206.9, 12.4),
                line("City: Portland", 24.7, 142.9, 101.5, 15.6) },
            "Name: Jonathan Miller\nPhone: 555-0147\nEmail: jonathan.miller@example.com\nAddress: 42 Harbour "
            "Street\nCity: Portland" },
        { "Vietnamese form",
            { line("Họ tên: Nguyễn Văn An", 25.5, 19, 208, 20),
                line("Điện thoại: 0912 345 678", 24, 53.5, 229, 14.5),
                line("Email: an.nguyen@example.vn", 25.8, 88, 277.3, 18.2),
                line("Địa chỉ: 12 Lê Lợi, Quận 1", 24, 120, 230.2, 18.2),
                line("Thành phố: Huế", 24, 153.5, 143, 19.5) },
            "Họ tên: Nguyễn Văn An\nĐiện thoại: 0912 345 678\nEmail: an.nguyen@example.vn\nĐịa chỉ: 12 Lê "
            "Lợi, Quận 1\nThành phố: Huế" },
        { "English wrapped paragraph",
            { line("Screenshots are easier to share when the text inside them can be", 24.8, 20, 493.6, 12.4),
                line("copied, searched and pasted into other applications without typing it", 24.8, 44.8,
                    518.4, 15.6),
                line("again by hand.", 24.8, 70, 108.4, 15.6) },
            "Screenshots are easier to share when the text inside them can be copied, searched and pasted "
            "into other applications without typing it again by hand." },
        { "Vietnamese wrapped paragraph",
            { line("Ảnh chụp màn hình dễ chia sẻ hơn khi chữ trong ảnh có thể", 24, 15.1, 478.7, 19.1),
                line("được sao chép, tìm kiếm và dán vào các ứng dụng khác mà", 24.9, 40.9, 475.1, 17.3),
                line("không cần gõ lại bằng tay.", 24.9, 64.9, 208.4, 17.3) },
            "Ảnh chụp màn hình dễ chia sẻ hơn khi chữ trong ảnh có thể được sao chép, tìm kiếm và dán vào "
            "các ứng dụng khác mà không cần gõ lại bằng tay." },
        // The first line of a paragraph may be indented; the next ones are at the margin.
        { "first-line indent",
            { line("Recognition runs on the device, so nothing", 48, 20, 440, 16),
                line("leaves the computer while the text is read.", 24, 44, 452, 16) },
            "Recognition runs on the device, so nothing leaves the computer while the text is read." },
        // Entries of a list without markers, in lower case: each ends long before the edge.
        { "list without markers",
            { line("milk and butter", 24, 20, 140, 16), line("eggs", 24, 44, 40, 16),
                line("fresh bread for the weekend picnic", 24, 68, 310, 16), line("apples", 24, 92, 60, 16) },
            "milk and butter\neggs\nfresh bread for the weekend picnic\napples" },
        // Code: the body is indented deeper than the line that opens it.
        { "code",
            { line("for (int i = 0; i < count; ++i) {", 24, 20, 330, 16),
                line("total += values[i] * weights[i];", 64, 44, 320, 16), line("}", 24, 68, 10, 16) },
            "for (int i = 0; i < count; ++i) {\ntotal += values[i] * weights[i];\n}" },
        // A line ending well short of the edge, where the next line's first word would have fitted.
        { "next word would have fitted",
            { line("Thanks for the quick reply to my", 24, 20, 320, 16),
                line("questions about the release date of the app", 24, 44, 440, 16) },
            "Thanks for the quick reply to my\nquestions about the release date of the app" },
        // Every line but the last runs to the edge: the lines that start with a name continue it.
        { "paragraph wrapped before names",
            { line("Next spring the team travels from London to Hanoi, where Professor", 24, 20, 540, 16),
                line("Nguyen and Doctor Tran from Hue University will join Anna Schmidt of", 24, 44, 545, 16),
                line("Berlin and Kenji Watanabe of Osaka.", 24, 68, 280, 16) },
            "Next spring the team travels from London to Hanoi, where Professor Nguyen and Doctor Tran from "
            "Hue University will join Anna Schmidt of Berlin and Kenji Watanabe of Osaka." },
        // Two fields, the first the wider: no paragraph to tell a wrapped line by.
        { "two fields",
            { line("Name: Jonathan Miller of Portland", 25, 20, 300, 16),
                line("Email: jm@example.com", 25, 44, 200, 16) },
            "Name: Jonathan Miller of Portland\nEmail: jm@example.com" },
        { "heading above its text",
            { line("Release notes for the spring version", 24, 20, 450, 30),
                line("with every change since the last one", 24, 60, 440, 16) },
            "Release notes for the spring version\nwith every change since the last one" },
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextLayout::text(c.input, true, false), c.text);
    }
}

TEST(TextLayoutBlocks, PitchAndGapBothDecideAParagraphBreak)
{
    const QList<RecognizedLine> spaced { line("One.", 0, 0, 300, 18), line("Two.", 0, 20, 300, 18),
        line("Three.", 0, 40, 300, 18), line("Four.", 0, 100, 300, 18) };
    EXPECT_EQ(TextLayout::text(spaced, true, false), "One.\nTwo.\nThree.\n\nFour.");
    EXPECT_EQ(TextLayout::text(spaced, false, false), "One.\nTwo.\nThree.\nFour.");
    // A tall third row closes the gap below 0.6 of the line height: no break.
    QList<RecognizedLine> tall = spaced;
    tall[2].rect.setHeight(50);
    EXPECT_EQ(TextLayout::text(tall, true, false), "One.\nTwo.\nThree.\nFour.");
    const TextLayout::Rows two = TextLayout::lines({ line("a", 0, 0, 10, 10), line("b", 0, 500, 10, 10) });
    EXPECT_EQ(TextLayout::blocks(two).size(), 1);
}

TEST(TextLayoutKeepLayout, SpacesFollowMeasuredGapsAndIndentation)
{
    // Ten characters in 100 px: one character is 10 px wide.
    const QList<RecognizedLine> input {
        line("Name      ", 0, 0, 100, 20),
        line("Value", 160, 0, 50, 20),
        line("indented", 40, 24, 80, 20),
        line("touching", 120, 24, 80, 20),
        line("third", 0, 48, 50, 20),
        line("Later", 0, 200, 50, 20),
    };
    // Blocks stay apart by an empty line even with joining off.
    EXPECT_EQ(TextLayout::text(input, false, true), "Name      Value\n    indented touching\nthird\n\nLater");
    EXPECT_EQ(TextLayout::text({ line("  Hello  ", 0, 0, 90, 20) }, true, true), "Hello");
}

TEST(TextLayoutMedian, TakesTheUpperMiddle)
{
    EXPECT_EQ(TextLayout::median({}), 0);
    EXPECT_EQ(TextLayout::median({ 4, 1, 3, 2 }), 3);
    EXPECT_EQ(TextLayout::median({ 5, 1, 3 }), 3);
}

} // namespace
