#pragma once

#include "KivOCR/TextLayout/OCRTable.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ChipButton;
class OCRSession;
class QGridLayout;
class PaneLabel;

// The table view of a result: the first six rows with amounts written as plain numbers, the
// count of the rest, and the three table formats to copy in.
class TablePane : public QWidget {
    Q_OBJECT
public:
    TablePane(OCRSession* session, int width, QWidget* parent = nullptr);
    void refresh();

    struct Cells {
        QList<QStringList> rows;
        int hiddenRows = 0;
    };
    static constexpr int shownRows = 6;
    // The rows the grid shows: padded to the column count, numbers normalised, at most six.
    static Cells cells(const OCRTable& table);
    // "+ 4 more rows" / "+ 4 dòng nữa".
    static QString moreText(int hiddenRows);

    ChipButton* formatChip(int index) const { return chips[index]; }
    const Cells& shown() const { return current; }

private:
    QPointer<OCRSession> session;
    int paneWidth;
    QGridLayout* grid = nullptr;
    PaneLabel* more = nullptr;
    PaneLabel* hint = nullptr;
    ChipButton* chips[3] {};
    Cells current;
};
