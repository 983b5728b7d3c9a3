// Whole-column repairs of a built table: thousands commas read with a space after them, and a
// leading "/" of paths or commands read as a letter.
#include "KivOCR/TextLayout/TextLayout.h"

#include "KivOCR/OCRText.h"

#include <QRegularExpression>

namespace TextLayout {

namespace ColumnRepairLocal {

// Drops blanks, separators, signs and currency marks, then needs at least one character left and
// all of them numeric: "1, 250%" passes, "-" and "12 kg" do not. Whole code points are tested, so
// digits stored as surrogate pairs are not split.
bool isNumericValue(const QString& value)
{
    static const QString fillers = QStringLiteral(" ,.%$€£¥+-\u2212");
    QString rest;
    for (const QChar c : value) {
        if (!fillers.contains(c))
            rest += c;
    }
    if (rest.isEmpty())
        return false;
    for (const char32_t c : rest.toUcs4()) {
        if (!OCRText::isNumeric(c))
            return false;
    }
    return true;
}

// Matches a whole cell such as "1, 250" or "-12, 345.5", but not "1, 25", since every group after
// a comma needs three digits.
const QRegularExpression& spacedThousands()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[-+\u2212$€£¥]?\\d{1,3}(, \\d{3})+(\\.\\d+)?%?$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool isMisreadSlash(QChar c)
{
    return c == QLatin1Char('l') || c == QLatin1Char('I') || c == QLatin1Char('|') || c == QLatin1Char('1');
}

} // namespace ColumnRepairLocal

void repairColumns(QList<QStringList>& rows)
{
    using namespace ColumnRepairLocal;
    // Row 0 counts as the header and is neither counted nor changed, so at least two rows must
    // follow it to give any evidence.
    if (rows.size() < 3)
        return;
    qsizetype n = 0;
    for (const QStringList& row : rows)
        n = std::max(n, row.size());
    for (qsizetype c = 0; c < n; ++c) {
        QStringList values;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            if (c < rows.at(r).size() && !rows.at(r).at(c).isEmpty())
                values << rows.at(r).at(c);
        }
        if (values.size() < 2)
            continue;
        qsizetype numeric = 0;
        for (const QString& value : values)
            numeric += isNumericValue(value) ? 1 : 0;
        // The blanks are closed only in a mostly numeric column, where "1, 250" is hardly a list:
        // of five values three are enough, of four three are needed.
        if (static_cast<double>(numeric) >= 0.6 * static_cast<double>(values.size())) {
            for (qsizetype r = 1; r < rows.size(); ++r) {
                if (c < rows.at(r).size() && spacedThousands().match(rows.at(r).at(c)).hasMatch())
                    rows[r][c].replace(QStringLiteral(", "), QStringLiteral(","));
            }
        }
        QStringList slashValues;
        for (const QString& value : values) {
            if (value.startsWith(QLatin1Char('/')))
                slashValues << value;
        }
        // At least two cells must already start with "/" before a letter in another cell is taken
        // for one.
        if (slashValues.size() < 2)
            continue;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            if (c >= rows.at(r).size())
                continue;
            const QString cell = rows.at(r).at(c);
            if (cell.isEmpty() || !isMisreadSlash(cell.at(0)) || OCRText::characterCount(cell) < 3)
                continue;
            const QString rest = cell.mid(1);
            const qsizetype slash = rest.indexOf(QLatin1Char('/'));
            const QString head = slash < 0 ? rest : rest.left(slash);
            // A cell such as "l/etc" leaves nothing before its next slash, so there is no first
            // part to compare.
            if (head.isEmpty())
                continue;
            // "lusr/bin" gives head "usr" and prefix "/usr". It becomes "/usr/bin" if the column
            // has "/usr" or a value like "/usr/lib"; "/usrlocal" does not count, because the first
            // part must match whole.
            const QString prefix = QLatin1Char('/') + head;
            for (const QString& value : slashValues) {
                if (value.startsWith(prefix + QLatin1Char('/')) || value == prefix) {
                    rows[r][c] = QLatin1Char('/') + rest;
                    break;
                }
            }
        }
    }
}

} // namespace TextLayout
