/*
 * Checks how a table of cell texts is written as CSV, TSV and Markdown. Each test fills only the
 * rows of a table and compares the full output, so separators, padding and the missing final
 * newline are all fixed. Guarding against formulas applies to CSV and TSV, while Markdown has its
 * own escape for the pipe.
 */
#include "KivOCR/TextLayout/OCRTable.h"

#include <gtest/gtest.h>

namespace {

OCRTable tableOf(const QList<QStringList>& rows)
{
    OCRTable table;
    table.rows = rows;
    return table;
}

TEST(OCRTableExport, WritesTheThreeFormatsWithQuotingAndFormulaGuard)
{
    const OCRTable table = tableOf(
        { { "Item", "Note" }, { "=SUM(A1)", "say \"hi\", ok" }, { "-abc", "a, b" }, { "-12", "a|b" } });
    // Quotes appear only where the format needs them: "a, b" is quoted in CSV but not in TSV,
    // where the comma separates nothing. An inner quote is doubled. "-abc" gets an apostrophe, but
    // "-12" is a number and stays.
    EXPECT_EQ(table.csv(false), "Item,Note\n'=SUM(A1),\"say \"\"hi\"\", ok\"\n'-abc,\"a, b\"\n-12,a|b");
    EXPECT_EQ(table.tsv(false), "Item\tNote\n'=SUM(A1)\t\"say \"\"hi\"\", ok\"\n'-abc\ta, b\n-12\ta|b");
    EXPECT_EQ(table.markdown(false),
        "| Item | Note |\n| --- | --- |\n| =SUM(A1) | say \"hi\", ok |\n| -abc | a, b |\n| -12 | a\\|b |");
}

TEST(OCRTableExport, PadsFlattensAndPicksTheFormat)
{
    const OCRTable table = tableOf({ { "a", "b", "c" }, { "line\r\nbreak\tx" }, {} });
    // The widest row sets the column count, so the empty row still gives two commas. CR LF becomes
    // one space, not two.
    EXPECT_EQ(table.columnCount(), 3);
    EXPECT_EQ(table.csv(false), "a,b,c\nline break x,,\n,,");
    EXPECT_EQ(tableOf({ { "a", "b" } }).markdown(false), "| a | b |\n| --- | --- |");
    EXPECT_EQ(tableOf({}).markdown(false), "");
    EXPECT_EQ(tableOf({}).csv(false), "");
    struct Row {
        const char* format;
        QString text;
    };
    const OCRTable small = tableOf({ { "x", "1.234,5 ₫" } });
    // An unknown or empty format name falls back to TSV.
    const Row formats[] = {
        { "markdown", "| x | 1234.5 |\n| --- | --- |" },
        { "csv", "x,1234.5" },
        { "tsv", "x\t1234.5" },
        { "markdwn", "x\t1234.5" },
        { "", "x\t1234.5" },
    };
    for (const Row& row : formats) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(small.exportText(QString::fromLatin1(row.format), true), row.text);
    }
    // Without number normalising the cell keeps its comma and so must be quoted.
    EXPECT_EQ(small.exportText(QStringLiteral("csv"), false), "x,\"1.234,5 ₫\"");
}

TEST(OCRTableExport, FormulaGuardLeavesNegativeNumbersAlone)
{
    struct Row {
        QString cell;
        QString guarded;
    };
    // A plus sign is guarded even before a number, unlike a minus.
    const Row rows[] = {
        { "", "" },
        { "=SUM(A1)", "'=SUM(A1)" },
        { "+1", "'+1" },
        { "@x", "'@x" },
        { "-abc", "'-abc" },
        { "-12", "-12" },
        { "\u221212", "\u221212" },
        { "plain", "plain" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cell.toStdString());
        EXPECT_EQ(OCRTable::escapeFormula(row.cell), row.guarded);
    }
}

} // namespace
