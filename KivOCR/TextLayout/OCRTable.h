#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// A recognised table: cells row by row (the first row is the header), with the pixel extent of
// every column and row in the recognised image.
struct OCRTable {
    struct Span {
        double lower = 0;
        double upper = 0;
        bool operator==(const Span&) const = default;
    };

    QList<QStringList> rows;
    // The union of every piece the table was built from; a null rectangle when there were none.
    QRectF rect;
    QList<Span> columnSpans;
    QList<Span> rowSpans;

    bool operator==(const OCRTable& other) const;

    // The largest number of cells in any row.
    int columnCount() const;
    // Every row padded to the column count; numbers written canonically when normalizeNumbers.
    QList<QStringList> paddedRows(bool normalizeNumbers) const;
    QString markdown(bool normalizeNumbers) const;
    QString csv(bool normalizeNumbers) const;
    QString tsv(bool normalizeNumbers) const;
    // "markdown", "csv", and TSV for anything else.
    QString exportText(const QString& format, bool normalizeNumbers) const;
    // Keeps a spreadsheet from running a cell as a formula.
    static QString escapeFormula(const QString& cell);
};
