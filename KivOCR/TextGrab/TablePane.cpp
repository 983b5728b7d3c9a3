/*
 * Turns the session's table into a grid of labels with format chips below. The constructor builds
 * the lasting widgets and ends with refresh(), which reads the session, updates chips and hint,
 * and rebuilds the grid when the prepared cells differ from those held in current. cells() does
 * that preparation without touching a widget. A chip click writes the format to the session, and
 * refresh() reads it back to decide which chip is highlighted.
 */
#include "KivOCR/TextGrab/TablePane.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivOCR/TextGrab/ChipButton.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/PaneLabel.h"
#include "KivOCR/TextGrab/PaneRow.h"
#include "KivOCR/TextLayout/NumberNormalizer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TablePane::Cells TablePane::cells(const OCRTable& table)
{
    Cells result;
    const int columns = table.columnCount();
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        if (r >= shownRows) {
            // A table of 10 rows stops here at r = 6 with 4 hidden.
            result.hiddenRows = static_cast<int>(table.rows.size() - shownRows);
            break;
        }
        // Works on a copy, so the padding and number rewriting below leave the session's table as
        // it was.
        QStringList row = table.rows[r];
        // Short rows are filled with empty cells so that refresh() can take the column count from
        // the first row.
        while (row.size() < columns)
            row.append(QString());
        // A cell that normalize() returns nothing for keeps its text.
        for (QString& cell : row)
            if (const std::optional<QString> number = NumberNormalizer::normalize(cell))
                cell = *number;
        result.rows.append(row);
    }
    return result;
}

QString TablePane::moreText(int hiddenRows)
{
    const QString n = QString::number(hiddenRows);
    return Lang::pick(QStringLiteral("+ ") + n + QStringLiteral(" more rows"),
        QStringLiteral("+ ") + n + QStringLiteral(" dòng nữa"));
}

TablePane::TablePane(OCRSession* s, int width, QWidget* parent)
    : QWidget(parent)
    , session(s)
    , paneWidth(width)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* box = new PaneRow(this, 9);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(10, 8, 10, 8);
    boxColumn->setSpacing(4);
    grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    boxColumn->addLayout(grid);
    more = new PaneLabel(QString(), Theme::nsUIFont(11, Theme::Weight::regular), true, box);
    boxColumn->addWidget(more);
    column->addWidget(box);

    auto* formats = new QHBoxLayout;
    formats->setSpacing(6);
    const QString titles[3] = { Lang::pick(QStringLiteral("Paste into Excel / Sheets (TSV)"),
                                    QStringLiteral("Dán vào Excel / Sheets (TSV)")),
        QStringLiteral("Markdown"), QStringLiteral("CSV") };
    const QString codes[3] = { QStringLiteral("tsv"), QStringLiteral("markdown"), QStringLiteral("csv") };
    for (int i = 0; i < 3; ++i) {
        chips[i] = new ChipButton(titles[i], false, std::nullopt, false, this);
        // The lambda runs long after the constructor has returned, so it takes its own copy of the
        // code. The QPointer check covers a session destroyed before the click.
        const QString code = codes[i];
        connect(chips[i], &QAbstractButton::clicked, this, [this, code] {
            if (session)
                session->setTableFormat(code);
        });
        formats->addWidget(chips[i]);
    }
    hint = new PaneLabel(QString(), Theme::nsUIFont(12, Theme::Weight::regular), true, this);
    hint->setWordWrap(true);
    // Room for two wrapped lines, plus 2 pixels.
    hint->setMaximumHeight(QFontMetrics(hint->font()).lineSpacing() * 2 + 2);
    formats->addWidget(hint, 1);
    column->addLayout(formats);
    // Comes last because refresh() uses the grid, both labels and all three chips without checking
    // them.
    refresh();
}

void TablePane::refresh()
{
    if (!session)
        return;
    const QString format = session->tableFormat;
    const bool markdown = format == QLatin1String("markdown");
    const bool csv = format == QLatin1String("csv");
    // TSV is the fallback for any format other than the two named, so exactly one chip is primary.
    chips[0]->setPrimary(!markdown && !csv);
    chips[1]->setPrimary(markdown);
    chips[2]->setPrimary(csv);
    // Set before the early return below, because the hint can change while the cells stay the
    // same.
    hint->setText(session->detectedTable ? Lang::pick(QStringLiteral("Amounts without separators and ₫"),
                      QStringLiteral("Số tiền đã bỏ dấu chấm và ₫"))
                                         : Lang::pick(QStringLiteral("No grid found, one row per line"),
                                             QStringLiteral("Không thấy lưới, mỗi dòng một hàng")));
    const Cells next = cells(session->displayTable());
    // On the first call an empty table equals the initial current; the count check lets that call
    // continue, so the "more rows" label still gets hidden.
    if (next.rows == current.rows && next.hiddenRows == current.hiddenRows && grid->count() > 0)
        return;
    current = next;
    // takeAt() hands over the layout item but does not delete its widget. The label is a child of
    // the pane and would stay visible if only the item were deleted.
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An empty table counts as one column, which avoids calling first() on an empty list.
    const int columns = current.rows.isEmpty() ? 1 : static_cast<int>(current.rows.first().size());
    // Takes off the box's side margins (10 + 10) and the 14 between columns. A pane 568 wide with
    // 4 columns leaves 506, so 126 per cell; with many columns the width stops shrinking at 24.
    const int cellWidth = std::max(24, (paneWidth - 20 - 14 * (columns - 1)) / std::max(1, columns));
    const QFont mono = Theme::nsMonoFont(13, Theme::Weight::medium);
    const QFontMetrics metrics(mono);
    for (int r = 0; r < current.rows.size(); ++r)
        for (int c = 0; c < current.rows[r].size(); ++c) {
            const QString& cell = current.rows[r][c];
            auto* label
                = new PaneLabel(metrics.elidedText(cell, Qt::ElideRight, cellWidth), mono, false, this);
            label->setColorOpacity(0.85);
            // The label's text differs from the cell only when it was elided, and then the tooltip
            // carries the full value.
            label->setToolTip(cell == label->text() ? QString() : cell);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(label, r, c, Qt::AlignLeft);
        }
    more->setText(moreText(current.hiddenRows));
    more->setVisible(current.hiddenRows > 0);
}
