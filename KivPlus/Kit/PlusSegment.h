#pragma once

#include "KivPlus/Kit/PlusChoice.h"

#include <QFont>
#include <QStringList>

// An outlined segmented choice: 26-high cells `spacing` apart in a row clipped to a rounded
// rectangle, the selected one on a line-coloured fill. A title too long for its cell wraps to a
// second line, then shrinks down to 85 % of its size before it is cut.
class PlusSegment : public PlusChoice {
    Q_OBJECT
public:
    PlusSegment(QList<Option> options, const QVariant& selection, double spacing, QWidget* parent = nullptr);

    QRectF cellRect(int index) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How a title is shown in a cell of that size: its font and lines (at most two; the last one
    // ends in "…" when even the smallest size does not fit).
    struct TitleLayout {
        QFont font;
        QStringList lines;
        double scale = 1;
    };
    static TitleLayout layoutTitle(const QString& title, double width, double height);

    static constexpr double cellHeight = 26;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double spacing;
};
