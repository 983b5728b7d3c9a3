/*
 * Builds the texts and tables of a grab from its recognised lines, without touching any session's
 * state. Text runs from joinedText through the digit repair to the optional Vietnamese repair in
 * composeText, and indexText takes the same path with fixed options. For tables, tableForRegions
 * decides whether the regions hold one, displayTable supplies rows to show even when none was
 * detected, and repairedTable gives the cells the repairs of the text.
 */
#include "KivOCR/TextGrab/OCRSession.h"

#include "KivOCR/OCRText.h"
#include "KivOCR/TextLayout/TextLayout.h"
#include "KivOCR/VietnameseFix/VietnameseFix.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace OCRSessionAssemblyLocal {

// Letters only Vietnamese writes: one of them is reason enough to repair the text.
const QRegularExpression& vietnameseOnlyLetter()
{
    // Compiled once, on first use. Vowels such as à, é and ó are not in the set, so "café" alone
    // does not match.
    static const QRegularExpression pattern(
        QStringLiteral("[ăâđêôơưĂÂĐÊÔƠƯạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ]"));
    return pattern;
}

int widthOf(const QStringList& row)
{
    return static_cast<int>(row.size());
}

} // namespace OCRSessionAssemblyLocal

QString OCRSession::joinedText(const Regions& regions, bool joinLines, bool keepLayout)
{
    QStringList texts;
    for (const auto& region : regions) {
        const QString regionText = TextLayout::text(region, joinLines, keepLayout);
        // Empty regions are left out so that they add no separators: "A", "" and "B" give "A", a
        // blank line and "B" with joinLines, and two adjacent lines without it.
        if (!regionText.isEmpty())
            texts.append(regionText);
    }
    return texts.join(joinLines ? QStringLiteral("\n\n") : QStringLiteral("\n"));
}

OCRSession::Composed OCRSession::composeText(const Regions& regions, const std::optional<OCRTable>& table,
    const QStringList& languages, bool joinLines, bool keepLayout, bool fixVietnamese)
{
    QString full = OCRText::codeDigits(joinedText(regions, joinLines, keepLayout));
    bool repaired = false;
    // The option gates both reasons: with it off, neither the languages nor a letter in the text
    // starts the repair.
    if (fixVietnamese
        && (VietnameseFix::isVietnamese(languages)
            || OCRSessionAssemblyLocal::vietnameseOnlyLetter().match(full).hasMatch())) {
        full = VietnameseFix::fix(full);
        repaired = true;
    }
    // The preview defaults to the whole text. It is split into text and table summary only for a
    // single region whose table has both a place and rows; the copied text stays whole either way.
    Composed composed { full, { full, std::nullopt } };
    if (regions.size() == 1 && table && !table->rect.isNull() && !table->rows.isEmpty()) {
        // A line belongs to the table when its centre lies within the rectangle grown by 2 on each
        // side: for a table ending at y = 100, a centre at 101 is inside and one at 103 is
        // outside.
        const QRectF grown = table->rect.adjusted(-2, -2, 2, 2);
        QList<RecognizedLine> outside;
        for (const RecognizedLine& line : regions.first())
            if (!grown.contains(line.rect.center()))
                outside.append(line);
        QString main = TextLayout::text(outside, joinLines, keepLayout);
        QStringList header;
        for (const QString& cell : table->rows.first())
            if (!cell.isEmpty())
                header.append(cell);
        // A first row of "Name", "" and "Price" becomes "Name · Price …".
        QString summary = header.join(QStringLiteral(" · ")) + QStringLiteral(" …");
        // Follows the decision made for the full text, so a part is repaired even if the letter
        // that gave it away stands in the other part.
        if (repaired) {
            main = VietnameseFix::fix(main);
            summary = VietnameseFix::fix(summary);
        }
        composed.preview = { main, summary };
    }
    return composed;
}

QString OCRSession::indexText(const QList<RecognizedLine>& lines, const QStringList& languages)
{
    // The options are fixed here, so the indexed text does not vary with the user's choices in the
    // panel.
    return composeText({ lines }, std::nullopt, languages, false, false, true).text;
}

OCRTable OCRSession::repairedTable(OCRTable table, const QStringList& languages, bool fixVietnamese)
{
    // A cell is read without the words around it: it gets the repair the text gets, and more
    // often needs it.
    bool vietnamese = fixVietnamese && VietnameseFix::isVietnamese(languages);
    // This first pass decides for the table as a whole: one cell with such a letter has every cell
    // repaired in the second pass, including cells that show no sign of the language themselves.
    for (const QStringList& row : table.rows)
        for (const QString& cell : row)
            vietnamese = vietnamese
                || (fixVietnamese && OCRSessionAssemblyLocal::vietnameseOnlyLetter().match(cell).hasMatch());
    for (QStringList& row : table.rows) {
        for (QString& cell : row) {
            cell = OCRText::codeDigits(cell);
            if (vietnamese)
                cell = VietnameseFix::fix(cell);
        }
    }
    return table;
}

std::optional<OCRTable> OCRSession::tableForRegions(const Regions& regions)
{
    QList<OCRTable> tables;
    for (const auto& region : regions) {
        // The argument of value_or is evaluated first, so forceTable runs for each region even
        // when detectTable succeeds.
        OCRTable table = TextLayout::detectTable(region).value_or(TextLayout::forceTable(region));
        if (!table.rows.isEmpty())
            tables.append(std::move(table));
    }
    if (tables.isEmpty())
        return std::nullopt;
    // From a single region, one column is just a list of lines and does not count as a table.
    if (tables.size() == 1) {
        if (tables.first().columnCount() >= 2)
            return tables.first();
        return std::nullopt;
    }
    qsizetype most = 0;
    qsizetype fewest = std::numeric_limits<qsizetype>::max();
    for (const OCRTable& table : tables) {
        most = std::max(most, table.rows.size());
        fewest = std::min(fewest, table.rows.size());
    }
    OCRTable merged;
    // Tables of 5 and 4 rows differ by 1 and go side by side; 5 and 3 rows are stacked one below
    // the other.
    if (most - fewest <= 1) {
        // Side by side: each table keeps its own columns, padded to its width.
        for (qsizetype r = 0; r < most; ++r) {
            QStringList row;
            for (const OCRTable& table : tables) {
                const int width = table.columnCount();
                QStringList cells = r < table.rows.size() ? table.rows[r] : QStringList {};
                // Keeps later columns aligned: with tables of 2 columns by 5 rows and 3 columns by
                // 4 rows, the fifth row gets three empty cells and is 5 wide like the others.
                while (OCRSessionAssemblyLocal::widthOf(cells) < width)
                    cells.append(QString());
                row.append(cells);
            }
            merged.rows.append(row);
        }
    } else {
        // Stacked rows keep their own widths, so the merged rows may differ in length.
        for (const OCRTable& table : tables)
            merged.rows.append(table.rows);
    }
    return merged;
}

OCRTable OCRSession::displayTable(const std::optional<OCRTable>& detected, const Regions& regions)
{
    if (detected)
        return *detected;
    OCRTable table;
    for (const auto& region : regions) {
        const TextLayout::Rows rows = TextLayout::lines(region);
        // Rows that do not form a table are still shown, with one cell per segment, so their
        // lengths may vary. All regions add to the same table, in order.
        if (const std::optional<OCRTable> built = TextLayout::buildTable(rows, false)) {
            table.rows.append(built->rows);
            continue;
        }
        for (const TextLayout::Row& row : rows) {
            QStringList cells;
            for (const RecognizedLine& segment : row)
                cells.append(segment.text);
            table.rows.append(cells);
        }
    }
    return table;
}
